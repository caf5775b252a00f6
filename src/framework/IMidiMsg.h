// Short MIDI messages and system-exclusive messages, with a sample offset
// inside the current block. Bindings build them from the host's MIDI calls;
// an effect that takes no MIDI only sees them pass through the base defaults.
#pragma once

#include <cstddef>
#include <cstdint>

struct IMidiMsg {
  enum EStatusMsg {
    kNone = 0,
    kNoteOff = 8,
    kNoteOn = 9,
    kPolyAftertouch = 10,
    kControlChange = 11,
    kProgramChange = 12,
    kChannelAftertouch = 13,
    kPitchWheel = 14,
  };

  // A controller number, 0 to 127.
  using EControlChangeMsg = int;

  int mOffset = 0;
  std::uint8_t mStatus = 0;
  std::uint8_t mData1 = 0;
  std::uint8_t mData2 = 0;

  IMidiMsg() = default;
  IMidiMsg(int offset, std::uint8_t status, std::uint8_t data1, std::uint8_t data2)
      : mOffset(offset), mStatus(status), mData1(data1), mData2(data2) {}

  // Each Make clears the message first; channel (0-15) goes into the low
  // nibble of the status.
  void MakeNoteOnMsg(int noteNumber, int velocity, int offset, int channel = 0);
  void MakeNoteOffMsg(int noteNumber, int offset, int channel = 0);
  // value -1..1 maps to the 14-bit wheel position around 8192, limited to 0..16383.
  void MakePitchWheelMsg(double value, int channel = 0);
  // value 0..1 becomes value * 127 truncated toward zero.
  void MakeControlChangeMsg(EControlChangeMsg idx, double value, int channel = 0);

  void Clear();
  int Channel() const;
  EStatusMsg StatusMsg() const;
  // The readers below return -1 (or the neutral value stated) when the status
  // does not match.
  int NoteNumber() const;
  int Velocity() const;
  int PolyAfterTouch() const;
  int ChannelAfterTouch() const;
  int Program() const;
  double PitchWheel() const; // 0.0 when not a pitch wheel message
  EControlChangeMsg ControlChangeIdx() const;
  double ControlChange(EControlChangeMsg idx) const; // -1.0 when not that controller
  void LogMsg() const {}
};

struct ISysEx {
  int mOffset = 0;
  int mSize = 0;
  const std::uint8_t* mData = nullptr; // not owned

  ISysEx() = default;
  ISysEx(int offset, const std::uint8_t* data, int size)
      : mOffset(offset), mSize(size), mData(data) {}

  void Clear();
  void LogMsg() const {}
};

// "noteon", "controlchange", ..., "unknown" for 1-7 and above 14.
const char* StatusMsgStr(IMidiMsg::EStatusMsg msg);

// The bytes as "%02X" separated by single spaces, at most outSize / 3 bytes.
// Writes "" when there are no bytes or no room for one. Returns out.
char* SysExStr(char* out, int outSize, const std::uint8_t* bytes, int size);
