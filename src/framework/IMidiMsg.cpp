/*
 * Builds and reads short MIDI messages made of a status byte and two data bytes, and formats them
 * for logs. Each Make function clears the message, packs the message kind into the high nibble of
 * the status and the channel into the low nibble, then fills the data bytes. Readers go through
 * StatusMsg and return a neutral value when the kind does not match.
 */
#include "IMidiMsg.h"

namespace {

// The channel is masked to 4 bits, so 17 becomes 1. The kind is shifted into the high nibble, so
// kNoteOn on channel 3 is 0x93.
std::uint8_t WithChannel(int statusHighNibble, int channel) {
  return static_cast<std::uint8_t>((statusHighNibble << 4) | (channel & 0x0F));
}

} // namespace

void IMidiMsg::MakeNoteOnMsg(int noteNumber, int velocity, int offset, int channel) {
  Clear();
  mStatus = WithChannel(kNoteOn, channel);
  // The casts keep only the low 8 bits of the note number and velocity.
  mData1 = static_cast<std::uint8_t>(noteNumber);
  mData2 = static_cast<std::uint8_t>(velocity);
  mOffset = offset;
}

void IMidiMsg::MakeNoteOffMsg(int noteNumber, int offset, int channel) {
  Clear();
  mStatus = WithChannel(kNoteOff, channel);
  mData1 = static_cast<std::uint8_t>(noteNumber);
  mOffset = offset;
}

void IMidiMsg::MakePitchWheelMsg(double value, int channel) {
  Clear();
  mStatus = WithChannel(kPitchWheel, channel);
  // Limit before converting so out-of-range values cannot overflow the int.
  double scaled = value * 8192.0;
  int p = 0;
  // Worked through: 0.5 gives 4096 and p 12288; -1 gives p 0; 2 gives 16384, which is held at
  // 16383. Values below -1 and NaN fail both tests, so p stays 0.
  if (scaled >= -8192.0 && scaled < 8192.0 * 2) {
    p = static_cast<int>(scaled) + 8192;
  } else if (scaled >= 8192.0 * 2) {
    p = 16383;
  }
  if (p > 16383) {
    p = 16383;
  }
  if (p < 0) {
    p = 0;
  }
  // The 14-bit position is split into two 7-bit halves, low half first. For example, 12288 gives
  // data1 0 and data2 96.
  mData1 = static_cast<std::uint8_t>(p & 0x7F);
  mData2 = static_cast<std::uint8_t>(p >> 7);
}

void IMidiMsg::MakeControlChangeMsg(EControlChangeMsg idx, double value, int channel) {
  Clear();
  mStatus = WithChannel(kControlChange, channel);
  mData1 = static_cast<std::uint8_t>(idx);
  double scaled = value * 127.0;
  // The range test keeps the double-to-int conversion defined. For example, 0.5 gives 63.5, which
  // truncates to 63; values in (-1, 0) give 0; NaN and values of 256 or more give 0.
  int v = (scaled > -1.0 && scaled < 256.0) ? static_cast<int>(scaled) : 0;
  mData2 = static_cast<std::uint8_t>(v);
}

void IMidiMsg::Clear() {
  mOffset = 0;
  mStatus = mData1 = mData2 = 0;
}

int IMidiMsg::Channel() const {
  return mStatus & 0x0F;
}

IMidiMsg::EStatusMsg IMidiMsg::StatusMsg() const {
  // A status byte without the top bit, and the system kind 0xF, read as kNone. For example, 0x93
  // reads as kNoteOn.
  unsigned e = mStatus >> 4;
  if ((mStatus & 0x80) && e != 0xF) {
    return static_cast<EStatusMsg>(e);
  }
  return kNone;
}

int IMidiMsg::NoteNumber() const {
  switch (StatusMsg()) {
  case kNoteOn:
  case kNoteOff:
  case kPolyAftertouch:
    return mData1;
  default:
    return -1;
  }
}

int IMidiMsg::Velocity() const {
  switch (StatusMsg()) {
  case kNoteOn:
  case kNoteOff:
    return mData2;
  default:
    return -1;
  }
}

int IMidiMsg::PolyAfterTouch() const {
  return StatusMsg() == kPolyAftertouch ? mData2 : -1;
}
int IMidiMsg::ChannelAfterTouch() const {
  return StatusMsg() == kChannelAftertouch ? mData1 : -1;
}
int IMidiMsg::Program() const {
  return StatusMsg() == kProgramChange ? mData1 : -1;
}

double IMidiMsg::PitchWheel() const {
  if (StatusMsg() != kPitchWheel) {
    return 0.0;
  }
  // This reverses MakePitchWheelMsg: data2 96 and data1 0 give 12288 - 8192 = 4096, which is 0.5.
  // The highest position, 16383, gives 8191/8192, just under 1.
  int v = mData2 * 128 + mData1 - 8192;
  return static_cast<double>(v) / 8192.0;
}

IMidiMsg::EControlChangeMsg IMidiMsg::ControlChangeIdx() const {
  // Returns data1 whatever the status, so callers check StatusMsg first.
  return mData1;
}

double IMidiMsg::ControlChange(EControlChangeMsg idx) const {
  if (StatusMsg() == kControlChange && ControlChangeIdx() == idx) {
    // 127 reads as 1.0 and 0 as 0.0.
    return static_cast<double>(mData2) / 127.0;
  }
  return -1.0;
}

void ISysEx::Clear() {
  mOffset = mSize = 0;
  mData = nullptr;
}

const char* StatusMsgStr(IMidiMsg::EStatusMsg msg) {
  switch (msg) {
  case IMidiMsg::kNone:
    return "none";
  case IMidiMsg::kNoteOff:
    return "noteoff";
  case IMidiMsg::kNoteOn:
    return "noteon";
  case IMidiMsg::kPolyAftertouch:
    return "aftertouch";
  case IMidiMsg::kControlChange:
    return "controlchange";
  case IMidiMsg::kProgramChange:
    return "programchange";
  case IMidiMsg::kChannelAftertouch:
    return "channelaftertouch";
  case IMidiMsg::kPitchWheel:
    return "pitchwheel";
  default:
    return "unknown";
  }
}

char* SysExStr(char* out, int outSize, const std::uint8_t* bytes, int size) {
  if (!out || outSize <= 0) {
    return out;
  }
  out[0] = '\0';
  // n is how many bytes fit at 3 chars each. For example, outSize 10 fits 3 bytes and 9 chars;
  // outSize 2 fits none and leaves "".
  int n = outSize / 3;
  if (!bytes || size <= 0 || n <= 0) {
    return out;
  }
  if (size < n) {
    n = size;
  }
  // Each byte takes "XX " (3 chars); the last separator becomes the
  // terminator, so 3 * n chars are written in all, within outSize.
  static const char kHex[] = "0123456789ABCDEF";
  for (int i = 0; i < n; ++i) {
    out[3 * i] = kHex[bytes[i] >> 4];
    out[3 * i + 1] = kHex[bytes[i] & 0x0F];
    out[3 * i + 2] = ' ';
  }
  // For example, {0xF0, 0x7E} becomes "F0 7E".
  out[3 * n - 1] = '\0';
  return out;
}
