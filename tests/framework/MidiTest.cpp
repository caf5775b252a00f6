#include "IMidiMsg.h"

#include <gtest/gtest.h>

// Unit tests for the MIDI message type. Builders set the status byte, data bytes and sample
// offset, and readers return a sentinel for messages of another kind. The status-name lookup and
// the SysEx hex dump with its buffer limits are covered too.
TEST(IMidiMsg, ConstructorsFillStatusAndData) {
  IMidiMsg m;
  m.MakeNoteOnMsg(60, 100, 5, 1);
  // The status byte is the note-on nibble ORed with channel 1.
  EXPECT_EQ(m.mStatus, 0x91);
  EXPECT_EQ(m.NoteNumber(), 60);
  EXPECT_EQ(m.Velocity(), 100);
  EXPECT_EQ(m.Channel(), 1);
  EXPECT_EQ(m.StatusMsg(), IMidiMsg::kNoteOn);
  EXPECT_EQ(m.mOffset, 5);

  m.MakeNoteOffMsg(61, 3, 15);
  // Channel 15 lands in the low nibble of the status byte, and note-off leaves the velocity at 0.
  EXPECT_EQ(m.mStatus, 0x8F);
  EXPECT_EQ(m.Velocity(), 0);

  m.MakeControlChangeMsg(7, 1.0);
  EXPECT_EQ(m.ControlChange(7), 1.0);
  // Asking for a different controller number returns -1, as does a note reader on a non-note
  // message.
  EXPECT_EQ(m.ControlChange(8), -1.0);
  EXPECT_EQ(m.NoteNumber(), -1);
  // The offset set by the earlier note-on does not carry over to the new message.
  EXPECT_EQ(m.mOffset, 0);
}

TEST(IMidiMsg, PitchWheelIsLimited) {
  // Values are clamped to -1..1 and stored as a 14-bit value split into two seven-bit bytes: the
  // centre gives 0 and 64, and either extreme gives 0,0 or 127,127.
  struct Case {
    double value;
    int data1, data2;
  } cases[] = {{0.0, 0, 64}, {1.0, 127, 127}, {-1.0, 0, 0}, {-2.0, 0, 0}, {5.0, 127, 127}};
  for (const Case& c : cases) {
    IMidiMsg m;
    m.MakePitchWheelMsg(c.value, 0);
    EXPECT_EQ(m.mStatus, 0xE0);
    EXPECT_EQ(m.mData1, c.data1) << c.value;
    EXPECT_EQ(m.mData2, c.data2) << c.value;
  }
  IMidiMsg centre;
  centre.MakePitchWheelMsg(0.0);
  EXPECT_EQ(centre.PitchWheel(), 0.0);
}

TEST(IMidiMsg, ReadersRejectOtherStatuses) {
  // 0xF8 is a system status, so every channel-message reader declines it.
  IMidiMsg clock(0, 0xF8, 1, 2);
  EXPECT_EQ(clock.StatusMsg(), IMidiMsg::kNone);
  EXPECT_EQ(clock.NoteNumber(), -1);
  EXPECT_EQ(clock.PitchWheel(), 0.0);
  IMidiMsg running(0, 0x40, 1, 2); // no status bit
  EXPECT_EQ(running.StatusMsg(), IMidiMsg::kNone);
  IMidiMsg program(0, 0xC3, 12, 0);
  EXPECT_EQ(program.Program(), 12);
  // Each reader answers only for its own status, so a program change is not read as channel
  // aftertouch.
  EXPECT_EQ(program.ChannelAfterTouch(), -1);
  IMidiMsg after(0, 0xD0, 33, 0);
  EXPECT_EQ(after.ChannelAfterTouch(), 33);
  IMidiMsg poly(0, 0xA0, 60, 44);
  EXPECT_EQ(poly.PolyAfterTouch(), 44);
  EXPECT_EQ(poly.NoteNumber(), 60);
  // Velocity is read only from note messages, not from poly aftertouch.
  EXPECT_EQ(poly.Velocity(), -1);
}

TEST(IMidiMsg, Names) {
  EXPECT_STREQ(StatusMsgStr(IMidiMsg::kControlChange), "controlchange");
  EXPECT_STREQ(StatusMsgStr(IMidiMsg::kNone), "none");
  // Enum values with no name fall back to the default text.
  EXPECT_STREQ(StatusMsgStr(static_cast<IMidiMsg::EStatusMsg>(3)), "unknown");
  EXPECT_STREQ(StatusMsgStr(static_cast<IMidiMsg::EStatusMsg>(15)), "unknown");
}

TEST(ISysEx, HexDumpFitsTheBuffer) {
  const std::uint8_t bytes[] = {0xF0, 0x7E, 0xF7};
  char out[16];
  // Each byte takes two hex digits, bytes are separated by one space, and the terminator needs its
  // own byte.
  EXPECT_STREQ(SysExStr(out, sizeof(out), bytes, 3), "F0 7E F7");
  char exact[9]; // room for exactly three bytes
  EXPECT_STREQ(SysExStr(exact, sizeof(exact), bytes, 3), "F0 7E F7");
  char small[6];
  // Six bytes fit two bytes' text plus the terminator; a byte whose digits would not fit is left
  // out whole.
  EXPECT_STREQ(SysExStr(small, sizeof(small), bytes, 3), "F0 7E");
  char none[2];
  EXPECT_STREQ(SysExStr(none, sizeof(none), bytes, 3), "");
  EXPECT_STREQ(SysExStr(out, sizeof(out), nullptr, 0), "");
  ISysEx s(4, bytes, 3);
  // Clear drops the data pointer and zeroes the size.
  s.Clear();
  EXPECT_EQ(s.mData, nullptr);
  EXPECT_EQ(s.mSize, 0);
}
