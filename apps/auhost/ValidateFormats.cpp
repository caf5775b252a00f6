// Channel configurations, stream formats accepted and refused, and
// initialisation with legal and illegal negotiations.
#include "ValidationSupport.h"
#include "Validator.h"

#include <limits>

namespace {

constexpr AudioUnitScope kGlobal = kAudioUnitScope_Global;
constexpr AudioUnitScope kInput = kAudioUnitScope_Input;
constexpr AudioUnitScope kOutput = kAudioUnitScope_Output;

// Reads the bus-0 stream format in the given scope. On failure it returns 999, a count no check
// expects, so a failed read can never pass as a match.
UInt32 ChannelsReported(AudioUnit unit, AudioUnitScope scope) {
  AudioStreamBasicDescription asbd{};
  return GetProp(unit, kAudioUnitProperty_StreamFormat, scope, 0, asbd) == noErr
             ? asbd.mChannelsPerFrame
             : 999;
}

void CheckDescriptions(ValidationContext& ctx, AudioUnit unit) {
  CheckReport& r = ctx.report;
  AUChannelInfo pairs[2] = {};
  // The size written back must equal two pairs, so a unit that reports only one pair fails the
  // check.
  UInt32 size = sizeof pairs;
  r.Check("supported channels: (1, 1) and (2, 2)",
          AudioUnitGetProperty(unit, kAudioUnitProperty_SupportedNumChannels, kGlobal, 0, pairs,
                               &size) == noErr &&
              size == sizeof pairs && pairs[0].inChannels == 1 && pairs[0].outChannels == 1 &&
              pairs[1].inChannels == 2 && pairs[1].outChannels == 2);
  AudioStreamBasicDescription asbd{};
  // The unit is fresh here, so these are its defaults, including 44100 Hz and 2 channels.
  r.Check("stream format: float, packed, non-interleaved, 4 bytes, 32 bits, 2 channels before "
          "negotiation",
          GetProp(unit, kAudioUnitProperty_StreamFormat, kOutput, 0, asbd) == noErr &&
              asbd.mFormatID == kAudioFormatLinearPCM && asbd.mFormatFlags == 0x29 &&
              asbd.mBytesPerPacket == 4 && asbd.mFramesPerPacket == 1 && asbd.mBytesPerFrame == 4 &&
              asbd.mChannelsPerFrame == 2 && asbd.mBitsPerChannel == 32 &&
              asbd.mSampleRate == 44100.0);
  // Setting one channel in the global scope must show up in both the output and the global reads.
  // This leaves the shared unit at one output channel and 44100 Hz for CheckRefusals.
  r.Check("stream format: the global scope describes output bus 0",
          SetProp(unit, kAudioUnitProperty_StreamFormat, kGlobal, 0, FloatFormat(44100.0, 1)) ==
                  noErr &&
              ChannelsReported(unit, kOutput) == 1 && ChannelsReported(unit, kGlobal) == 1);
}

struct Refusal {
  const char* what;
  AudioStreamBasicDescription format;
};

// The unit exchanges one layout only, 32-bit native-endian floats in one
// buffer per channel, at the rates the effect runs at: a description of any
// other is refused, never taken and then read as that layout.
void CheckRefusals(ValidationContext& ctx, AudioUnit unit) {
  // Entries 3, 4, 6, 7, 8 and 9 are patched below by index, so reordering this list breaks those
  // edits. Each entry starts as a float format and differs by one field or group of fields.
  std::vector<Refusal> refusals = {
      {"0 channels", FloatFormat(44100.0, 0)},
      {"3 channels", FloatFormat(44100.0, 3)},
      {"129 channels (more than an input list holds)", FloatFormat(44100.0, 129)},
      {"a non-PCM format", FloatFormat(44100.0, 2)},
      {"neither float nor packed", FloatFormat(44100.0, 2)},
      {"an infinite sample rate", FloatFormat(std::numeric_limits<double>::infinity(), 2)},
      {"16-bit integers", FloatFormat(44100.0, 2)},
      {"64-bit floats", FloatFormat(44100.0, 2)},
      {"interleaved floats", FloatFormat(44100.0, 2)},
      {"floats in the other byte order", FloatFormat(44100.0, 2)},
      {"a sample rate of 4000 Hz", FloatFormat(4000.0, 2)},
      {"a sample rate of 384000 Hz", FloatFormat(384000.0, 2)},
      {"a negative sample rate", FloatFormat(-48000.0, 2)}};
  refusals[3].format.mFormatID = CorvelMacFourCC("aac ");
  refusals[4].format.mFormatFlags = kAudioFormatFlagIsNonInterleaved;
  AudioStreamBasicDescription& int16 = refusals[6].format;
  int16.mFormatFlags =
      kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked | kAudioFormatFlagIsNonInterleaved;
  int16.mBitsPerChannel = 16;
  int16.mBytesPerFrame = int16.mBytesPerPacket = 2;
  AudioStreamBasicDescription& float64 = refusals[7].format;
  float64.mBitsPerChannel = 64;
  float64.mBytesPerFrame = float64.mBytesPerPacket = 8;
  AudioStreamBasicDescription& interleaved = refusals[8].format;
  interleaved.mFormatFlags = kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked;
  interleaved.mBytesPerFrame = interleaved.mBytesPerPacket = 8;
  // XOR flips only the byte-order bit of the valid format, whatever the native order is.
  refusals[9].format.mFormatFlags ^= kAudioFormatFlagIsBigEndian;
  for (const Refusal& refusal : refusals) {
    for (AudioUnitScope scope : {kInput, kOutput}) {
      const OSStatus status =
          SetProp(unit, kAudioUnitProperty_StreamFormat, scope, 0, refusal.format);
      // The channel count is read once for the check and again for the detail, so the detail shows
      // the state after the refused call.
      ctx.report.Check(std::string("stream format refused: ") + refusal.what +
                           (scope == kInput ? " in" : " out"),
                       status == kAudioUnitErr_InvalidProperty &&
                           ChannelsReported(unit, scope) == 0,
                       StatusText(status) + ", now " +
                           std::to_string(ChannelsReported(unit, scope)) + " channels");
    }
  }
  // All thirteen formats were refused, four of them because of their rate, so the global rate must
  // still be the 44100 that CheckDescriptions left.
  Float64 rate = 0.0;
  ctx.report.Check("stream format refused: the sample rate is left alone",
                   GetProp(unit, kAudioUnitProperty_SampleRate, kGlobal, 0, rate) == noErr &&
                       rate == 44100.0);
  // The two sets are taken in order and the second wins, so the global rate must read 192000. This
  // shows that a stream format also sets the unit's sample rate.
  ctx.report.Check(
      "stream format: 8000 and 192000 Hz, the ends of the range, are taken",
      SetProp(unit, kAudioUnitProperty_StreamFormat, kOutput, 0, FloatFormat(8000.0, 2)) == noErr &&
          SetProp(unit, kAudioUnitProperty_StreamFormat, kOutput, 0, FloatFormat(192000.0, 2)) ==
              noErr &&
          GetProp(unit, kAudioUnitProperty_SampleRate, kGlobal, 0, rate) == noErr &&
          rate == 192000.0);
}

void CheckInitialize(ValidationContext& ctx) {
  CheckReport& r = ctx.report;
  struct Pair {
    UInt32 in, out;
    OSStatus init;
  };
  // Each pair gets a fresh unit, so no state carries over. The matched pairs must initialise, and
  // the crossed pairs must fail with exactly badComponentSelector.
  for (const Pair& p : {Pair{1, 1, noErr}, Pair{2, 2, noErr}, Pair{1, 2, badComponentSelector},
                        Pair{2, 1, badComponentSelector}}) {
    HostUnit unit;
    HostUnit::New(ctx.bundle.component, unit);
    // Both sets are attempted even for crossed pairs, so the refusal is expected at initialise,
    // not when the formats are set.
    const bool formats = SetProp(unit.get(), kAudioUnitProperty_StreamFormat, kInput, 0,
                                 FloatFormat(48000.0, p.in)) == noErr &&
                         SetProp(unit.get(), kAudioUnitProperty_StreamFormat, kOutput, 0,
                                 FloatFormat(48000.0, p.out)) == noErr;
    const std::string name = "initialize " + std::to_string(p.in) + "-" + std::to_string(p.out);
    const OSStatus status = AudioUnitInitialize(unit.get());
    r.Check(name + (p.init == noErr ? " succeeds" : " is refused"), formats && status == p.init,
            "formats " + std::string(formats ? "set" : "refused") + ", initialize " +
                StatusText(status));
    if (p.init == noErr) {
      // While initialised, a format that breaks the pair is refused.
      const UInt32 otherCount = p.out == 1 ? 2 : 1;
      r.Status(name + ": then an output format of " + std::to_string(otherCount) +
                   " channels is refused",
               SetProp(unit.get(), kAudioUnitProperty_StreamFormat, kOutput, 0,
                       FloatFormat(48000.0, otherCount)),
               kAudioUnitErr_InvalidProperty);
      // After uninitialising, setting the output back to its original count must let initialise
      // succeed again.
      r.Check(name + ": uninitialize, initialize again with the output renegotiated",
              AudioUnitUninitialize(unit.get()) == noErr &&
                  SetProp(unit.get(), kAudioUnitProperty_StreamFormat, kOutput, 0,
                          FloatFormat(48000.0, p.out)) == noErr &&
                  AudioUnitInitialize(unit.get()) == noErr);
    }
    Float64 rate = 0.0;
    // Runs for the refused pairs too, since their 48000 Hz formats were taken before initialise
    // failed.
    r.Check(name + ": the format's sample rate is taken",
            GetProp(unit.get(), kAudioUnitProperty_SampleRate, kGlobal, 0, rate) == noErr &&
                rate == 48000.0);
  }
  HostUnit fresh;
  HostUnit::New(ctx.bundle.component, fresh);
  // A unit with no formats set must initialise on its defaults.
  r.Status("initialize with nothing negotiated", AudioUnitInitialize(fresh.get()), noErr);
}

} // namespace

void ValidateFormats(ValidationContext& ctx) {
  HostUnit unit;
  if (!ctx.report.Status("formats: open a unit", HostUnit::New(ctx.bundle.component, unit),
                         noErr)) {
    return;
  }
  // Order matters: CheckRefusals reuses the unit that CheckDescriptions left at 44100 Hz, while
  // CheckInitialize opens units of its own.
  CheckDescriptions(ctx, unit.get());
  CheckRefusals(ctx, unit.get());
  CheckInitialize(ctx);
}
