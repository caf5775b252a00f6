// Rendering: through a render callback and through connections to other
// units at three rates and four block sizes, silence, bypass, NaN and
// infinite input, renders before Initialize, the block limit, a rate change,
// notifications, host time stamps, null output memory, bad calls, and input
// reuse for a repeated sample time.
#include "SignalSource.h"
#include "ValidationSupport.h"
#include "Validator.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

namespace {

constexpr AudioUnitScope kGlobal = kAudioUnitScope_Global;
constexpr AudioUnitScope kInput = kAudioUnitScope_Input;
constexpr AudioUnitScope kOutput = kAudioUnitScope_Output;
// Frames per channel in most renders; with block 137 it is not a whole number of blocks (43 times
// 137 is 5891).
constexpr UInt32 kFrames = 6000;

// A setting away from the defaults, so the chain does real work: unequal
// channels in mid/side (Mid/Side 0 is mid/side; 1, the default, left/right).
void ApplySetting(AudioUnit unit) {
  // Pairs of parameter id and value, set in global scope with each set's status ignored; ids
  // absent here keep their defaults.
  const float values[][2] = {{0, 14}, {1, 6}, {2, 16}, {3, 12}, {7, 2},
                             {6, 5},  {8, 3}, {9, 4},  {12, 0}};
  for (const auto& v : values) {
    AudioUnitSetParameter(unit, static_cast<AudioUnitParameterID>(v[0]), kGlobal, 0, v[1], 0);
  }
}

// The unit renders from a source unit connected to its input.
Rendered RenderFromSourceUnit(AudioUnit unit, AudioUnit source, double sampleRate, UInt32 channels,
                              UInt32 block) {
  // Returned as is when a step fails, carrying only the failing status and no samples.
  Rendered out;
  // The source's output format is set first and this set's status is not checked.
  SetProp(source, kAudioUnitProperty_StreamFormat, kOutput, 0, FloatFormat(sampleRate, channels));
  out.status = ConfigureUnit(unit, sampleRate, channels, channels, block);
  // Source output 0 feeds this unit's input 0.
  const AudioUnitConnection connection{source, 0, 0};
  if (out.status == noErr) {
    out.status = SetProp(unit, kAudioUnitProperty_MakeConnection, kInput, 0, connection);
  }
  if (out.status == noErr) {
    // Connection comes before Initialize; any failure skips the later steps and is returned in
    // out.status.
    out.status = AudioUnitInitialize(unit);
  }
  return out.status == noErr ? RenderConnected(unit, channels, block, kFrames) : out;
}

// For each of 3 rates and 4 block sizes, 12 combinations, renders the same setting three ways on
// fresh units and requires the three outputs to match bit for bit.
void CheckRatesAndBlocks(ValidationContext& ctx) {
  for (double rate : {44100.0, 48000.0, 96000.0}) {
    for (UInt32 block : {64u, 137u, 512u, 1024u}) {
      // All five units are opened anew per combination, so no state carries from one rate or block
      // size to the next.
      HostUnit viaCallback, viaFast, viaPlain, fastSource, plainSource;
      HostUnit::New(ctx.bundle.component, viaCallback);
      HostUnit::New(ctx.bundle.component, viaFast);
      HostUnit::New(ctx.bundle.component, viaPlain);
      // One source is built with true and one with false, which the check text calls with and
      // without a fast proc.
      HostUnit::New(SignalSourceComponent(true), fastSource);
      HostUnit::New(SignalSourceComponent(false), plainSource);
      for (AudioUnit u : {viaCallback.get(), viaFast.get(), viaPlain.get()}) {
        ApplySetting(u);
      }
      const Rendered a = RenderTestSignal(viaCallback.get(), rate, 2, block, kFrames);
      const Rendered b = RenderFromSourceUnit(viaFast.get(), fastSource.get(), rate, 2, block);
      const Rendered c = RenderFromSourceUnit(viaPlain.get(), plainSource.get(), rate, 2, block);
      // A peak above 0.01 rules out an all-silent render, which would agree across the three paths
      // for no reason.
      ctx.report.Check(
          "render " + RateAndBlock(rate, block) +
              ": render callback, connection with and without a fast proc agree, all finite",
          a.status == noErr && b.status == noErr && c.status == noErr && AllFinite(a.samples) &&
              PeakOf(a.samples) > 0.01f && SameBits(a.samples, b.samples) &&
              SameBits(a.samples, c.samples),
          "status " + StatusText(a.status) + " / " + StatusText(b.status) + " / " +
              StatusText(c.status) + ", peak " + std::to_string(PeakOf(a.samples)));
    }
  }
}

void CheckChainAndMono(ValidationContext& ctx) {
  CheckReport& r = ctx.report;
  // A bypassed unit between the source and the unit changes nothing.
  HostUnit first, second, single;
  HostUnit::New(ctx.bundle.component, first);
  HostUnit::New(ctx.bundle.component, second);
  HostUnit::New(ctx.bundle.component, single);
  // first gets no setting, being bypassed; second and single get the same setting so their outputs
  // can be compared.
  ApplySetting(second.get());
  ApplySetting(single.get());
  SetProp(first.get(), kAudioUnitProperty_BypassEffect, kGlobal, 0, UInt32{1});
  ConfigureUnit(first.get(), 48000.0, 2, 2, 512);
  // feed supplies first's input through the test-signal callback, the same signal single gets
  // through RenderTestSignal.
  RenderDriver feed(first.get(), 2, 2, 512);
  feed.UseCallback(FillTestSignal);
  // first is initialised before second connects to it and pulls.
  AudioUnitInitialize(first.get());
  const Rendered chained = RenderFromSourceUnit(second.get(), first.get(), 48000.0, 2, 512);
  const Rendered alone = RenderTestSignal(single.get(), 48000.0, 2, 512, kFrames);
  r.Check("render through a bypassed unit connected upstream equals the render of the input itself",
          chained.status == noErr && SameBits(chained.samples, alone.samples),
          StatusText(chained.status));

  HostUnit mono;
  HostUnit::New(ctx.bundle.component, mono);
  ApplySetting(mono.get());
  // One input and one output channel at 44100 Hz, block 256.
  const Rendered m = RenderTestSignal(mono.get(), 44100.0, 1, 256, kFrames);
  r.Check("render mono 1-1: finite, not silent",
          m.status == noErr && AllFinite(m.samples) && PeakOf(m.samples) > 0.01f,
          StatusText(m.status));
  // Stereo, then mono on the same unit: the second input, now disconnected,
  // must read silence, not what it held last. The reference goes on in
  // stereo with a silent second input, from the same history.
  HostUnit switched, reference;
  HostUnit::New(ctx.bundle.component, switched);
  HostUnit::New(ctx.bundle.component, reference);
  // In mid/side the left output hears the right input.
  ApplySetting(switched.get());
  ApplySetting(reference.get());
  // Both units render 1024 stereo frames of the test signal, so they share the same history before
  // they part.
  RenderTestSignal(switched.get(), 44100.0, 2, 256, 1024);
  RenderTestSignal(reference.get(), 44100.0, 2, 256, 1024);
  // switched is uninitialised so the next render can set it up with one channel instead of two.
  AudioUnitUninitialize(switched.get());
  const Rendered afterSwitch = RenderTestSignal(switched.get(), 44100.0, 1, 256, 1024);
  RenderDriver leftOnly(reference.get(), 2, 2, 256);
  // Channel count 1 makes FillTestSignal fill the left plane only; the right plane is then zeroed
  // for every block.
  leftOnly.UseCallback([](std::uint64_t frame, UInt32 frames, float* const* planes, UInt32) {
    FillTestSignal(frame, frames, planes, 1);
    std::fill_n(planes[1], frames, 0.0f);
  });
  const Rendered stereoSilentRight = RenderBlocks(leftOnly, 2, 256, 1024);
  // Samples are stored plane after plane, so the first 1024 values are the reference's left
  // channel.
  const std::vector<float> left(stereoSilentRight.samples.begin(),
                                stereoSilentRight.samples.begin() + 1024);
  // A stale right input in switched would change its left output, since in mid/side the left
  // output hears the right input.
  r.Check("render mono after stereo: the disconnected input reads silence",
          afterSwitch.status == noErr && stereoSilentRight.status == noErr &&
              SameBits(afterSwitch.samples, left),
          StatusText(afterSwitch.status));
}

// Renders zeros through a fresh unit at each rate, then checks that host bypass passes input
// through and that turning it off processes again.
void CheckSilenceAndBypass(ValidationContext& ctx) {
  CheckReport& r = ctx.report;
  for (double rate : {44100.0, 48000.0, 96000.0}) {
    HostUnit unit;
    HostUnit::New(ctx.bundle.component, unit);
    ApplySetting(unit.get());
    ConfigureUnit(unit.get(), rate, 2, 2, 512);
    RenderDriver driver(unit.get(), 2, 2, 512);
    // Zero-fills every input plane, whatever channel count the driver asks for.
    driver.UseCallback([](std::uint64_t, UInt32 frames, float* const* planes, UInt32 channels) {
      for (UInt32 c = 0; c < channels; ++c) {
        std::fill_n(planes[c], frames, 0.0f);
      }
    });
    AudioUnitInitialize(unit.get());
    float peak = 0.0f;
    bool ok = true;
    // 20 blocks of 512, 10240 frames per channel; the loop stops at the first failed render.
    for (int i = 0; i < 20 && ok; ++i) {
      ok = driver.Render(512) == noErr;
      for (UInt32 c = 0; c < 2; ++c) {
        for (UInt32 k = 0; k < 512; ++k) {
          peak = std::max(peak, std::fabs(driver.Output(c)[k]));
        }
      }
    }
    // The peak must be exactly 0.0f, so any nonzero output, however small, fails.
    r.Check("silence in gives silence out at " + std::to_string(static_cast<int>(rate)) + " Hz",
            ok && peak == 0.0f, "peak " + std::to_string(peak));
  }

  HostUnit unit;
  HostUnit::New(ctx.bundle.component, unit);
  ApplySetting(unit.get());
  // Host bypass is set before configuration and Initialize, with block 137.
  SetProp(unit.get(), kAudioUnitProperty_BypassEffect, kGlobal, 0, UInt32{1});
  ConfigureUnit(unit.get(), 48000.0, 2, 2, 137);
  RenderDriver driver(unit.get(), 2, 2, 137);
  driver.UseCallback(FillTestSignal);
  AudioUnitInitialize(unit.get());
  const Rendered bypassed = RenderBlocks(driver, 2, 137, kFrames);
  // The expected output is the test signal itself from frame 0, laid out plane after plane with
  // kFrames values per channel.
  std::vector<float> input(2 * kFrames);
  float* planes[2] = {input.data(), input.data() + kFrames};
  FillTestSignal(0, kFrames, planes, 2);
  r.Check("bypass passes the input through unchanged",
          bypassed.status == noErr && SameBits(bypassed.samples, input));
  SetProp(unit.get(), kAudioUnitProperty_BypassEffect, kGlobal, 0, UInt32{0});
  // The driver goes on from frame 6000, so these ten blocks of 137 are compared with the test
  // signal for frames 6000 to 7369 and must differ from it.
  const Rendered processed = RenderBlocks(driver, 2, 137, 1370);
  std::vector<float> next(2 * 1370);
  float* nextPlanes[2] = {next.data(), next.data() + 1370};
  FillTestSignal(kFrames, 1370, nextPlanes, 2);
  r.Check("bypass off processes again", processed.status == noErr && AllFinite(processed.samples) &&
                                            !SameBits(processed.samples, next));
}

// The test signal with a NaN, an infinity and a minus infinity in it, or
// with zeros in their places.
void FillPoisonedSignal(std::uint64_t frame, UInt32 frames, float* const* planes, UInt32 channels,
                        bool zerosInstead) {
  FillTestSignal(frame, frames, planes, channels);
  const struct {
    std::uint64_t frame;
    UInt32 channel;
    float value;
  } bad[] = {{1000, 0, std::numeric_limits<float>::quiet_NaN()},
             {1500, 1, std::numeric_limits<float>::infinity()},
             {1700, 0, -std::numeric_limits<float>::infinity()}};
  for (const auto& b : bad) {
    // Positions are absolute frames. Trace: a 256-frame block starting at 768 covers 768 to 1023,
    // so only the NaN at 1000 falls in it, landing at index 232 of channel 0. A channel the driver
    // lacks is skipped.
    if (b.frame >= frame && b.frame < frame + frames && b.channel < channels) {
      planes[b.channel][b.frame - frame] = zerosInstead ? 0.0f : b.value;
    }
  }
}

// One NaN or infinite input sample is heard as silence, whatever the unit
// does with its input, and leaves nothing behind.
void CheckNonFiniteInput(ValidationContext& ctx) {
  // kProcessing uses neither bypass; the two other ways turn one bypass on for the first 3000
  // frames.
  enum Way { kProcessing, kBypassParameter, kHostBypass };
  const char* const names[] = {"processing", "the Bypass parameter on", "the host's bypass on"};
  for (Way way : {kProcessing, kBypassParameter, kHostBypass}) {
    // out[false] is the poisoned render, out[true] the one with zeros in the same places.
    Rendered out[2];
    for (bool zeros : {false, true}) {
      HostUnit unit;
      HostUnit::New(ctx.bundle.component, unit);
      ApplySetting(unit.get());
      if (way == kBypassParameter) {
        // Parameter 10 set to 1 is what the names array calls the Bypass parameter on.
        AudioUnitSetParameter(unit.get(), 10, kGlobal, 0, 1.0f, 0);
      }
      if (way == kHostBypass) {
        SetProp(unit.get(), kAudioUnitProperty_BypassEffect, kGlobal, 0, UInt32{1});
      }
      ConfigureUnit(unit.get(), 48000.0, 2, 2, 256);
      RenderDriver driver(unit.get(), 2, 2, 256);
      driver.UseCallback(
          [zeros](std::uint64_t frame, UInt32 frames, float* const* planes, UInt32 channels) {
            FillPoisonedSignal(frame, frames, planes, channels, zeros);
          });
      AudioUnitInitialize(unit.get());
      // Part of the way with it, then the other way: the chain ran on throughout.
      out[zeros] = RenderBlocks(driver, 2, 256, 3000);
      // The bad samples at frames 1000, 1500 and 1700 all fall in the first 3000 frames. For the
      // bypass ways both bypasses are then cleared and 3000 more frames appended, so state left by
      // the bad samples while bypassed would show in this second half.
      if (way != kProcessing) {
        AudioUnitSetParameter(unit.get(), 10, kGlobal, 0, 0.0f, 0);
        SetProp(unit.get(), kAudioUnitProperty_BypassEffect, kGlobal, 0, UInt32{0});
        const Rendered after = RenderBlocks(driver, 2, 256, 3000);
        out[zeros].samples.insert(out[zeros].samples.end(), after.samples.begin(),
                                  after.samples.end());
        // Keeps the first failing status.
        out[zeros].status = out[zeros].status != noErr ? out[zeros].status : after.status;
      }
      driver.UseCallback(nullptr);
    }
    // Bit-identical output with the zero run means the bad samples acted exactly as zeros, when
    // heard and in everything after.
    ctx.report.Check(std::string("a NaN or infinite input sample, ") + names[way] +
                         ": heard as silence (the render equals that of zeros there)",
                     out[0].status == noErr && AllFinite(out[0].samples) &&
                         SameBits(out[0].samples, out[1].samples),
                     StatusText(out[0].status));
  }
}

// A render before Initialize or after Uninitialize is refused and touches
// nothing: what the unit renders once initialised is what a fresh one does.
void CheckUninitializedRender(ValidationContext& ctx) {
  // fresh is the reference, rendered later through RenderTestSignal; neither unit gets
  // ApplySetting.
  HostUnit unit, fresh;
  HostUnit::New(ctx.bundle.component, unit);
  HostUnit::New(ctx.bundle.component, fresh);
  // Configured and given a driver, but not initialised yet.
  ConfigureUnit(unit.get(), 48000.0, 2, 2, 512);
  RenderDriver driver(unit.get(), 2, 2, 512);
  driver.UseCallback(FillTestSignal);
  const OSStatus before64 = driver.Render(64);
  const OSStatus before512 = driver.Render(512);
  // The driver's count of input pulls must still be zero after the two refused renders.
  const int pulledBefore = driver.CallbackCalls();
  AudioUnitInitialize(unit.get());
  // 4096 frames after Initialize must equal a fresh unit's first 4096, showing the refused renders
  // changed nothing.
  const Rendered first = RenderBlocks(driver, 2, 512, 4096);
  const Rendered reference = RenderTestSignal(fresh.get(), 48000.0, 2, 512, 4096);
  ctx.report.Check("render before Initialize: refused (Uninitialized), nothing pulled, and the "
                   "renders once initialised equal a fresh unit's",
                   before64 == kAudioUnitErr_Uninitialized &&
                       before512 == kAudioUnitErr_Uninitialized && pulledBefore == 0 &&
                       first.status == noErr && SameBits(first.samples, reference.samples),
                   StatusText(before64) + " / " + StatusText(before512) + ", " +
                       std::to_string(pulledBefore) + " pulls");
  // Uninitialize, a refused render, then Reset and Initialize: the unit must recover and produce
  // sound with a peak above 0.01.
  AudioUnitUninitialize(unit.get());
  const OSStatus after = driver.Render(512);
  AudioUnitReset(unit.get(), kGlobal, 0);
  AudioUnitInitialize(unit.get());
  const Rendered again = RenderBlocks(driver, 2, 512, 2048);
  ctx.report.Check("render after Uninitialize: refused (Uninitialized); initialised again, it "
                   "renders finite sound",
                   after == kAudioUnitErr_Uninitialized && again.status == noErr &&
                       AllFinite(again.samples) && PeakOf(again.samples) > 0.01f,
                   StatusText(after));
  driver.UseCallback(nullptr);
}

// Flags of the first four Notify calls, stored as OSStatus; later calls are counted but not
// recorded.
OSStatus gLastFlags[4] = {};
int gNotifications = 0;
// refCon must point to an int; each call, pre or post render, adds one to it.
OSStatus CountingNotify(void* refCon, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32,
                        UInt32, AudioBufferList*) {
  ++*static_cast<int*>(refCon);
  return noErr;
}
// Ignores its refCon; records the flags of calls up to the fourth and counts all calls.
OSStatus Notify(void*, AudioUnitRenderActionFlags* flags, const AudioTimeStamp*, UInt32, UInt32,
                AudioBufferList*) {
  if (gNotifications < 4) {
    gLastFlags[gNotifications] = static_cast<OSStatus>(*flags);
  }
  ++gNotifications;
  return noErr;
}

void CheckLimitsAndCalls(ValidationContext& ctx) {
  CheckReport& r = ctx.report;
  HostUnit unit;
  HostUnit::New(ctx.bundle.component, unit);
  AudioUnit u = unit.get();
  // ConfigureUnit with block 512 gives maximum frames 512, while the driver is sized for 1024 so
  // it can ask for 513.
  ConfigureUnit(u, 44100.0, 2, 2, 512);
  RenderDriver driver(u, 2, 2, 1024);
  driver.UseCallback(FillTestSignal);
  AudioUnitInitialize(u);
  r.Check("maximum frames 512: a render of 512 frames succeeds, one of 513 is refused",
          driver.Render(512) == noErr && driver.Render(513) == kAudioUnitErr_InvalidPropertyValue);

  // The rate changes while the unit is initialised; rendering continues with the same driver.
  SetProp(u, kAudioUnitProperty_SampleRate, kGlobal, 0, Float64{96000.0});
  const Rendered afterRate = RenderBlocks(driver, 2, 512, 2048);
  r.Check("a sample rate change, then render: finite",
          afterRate.status == noErr && AllFinite(afterRate.samples), StatusText(afterRate.status));

  gNotifications = 0;
  AudioUnitAddRenderNotify(u, Notify, nullptr);
  // One render must produce exactly two calls, pre-render then post-render.
  driver.Render(64);
  r.Check("render notifications: called before (flag 4) and after (flag 8) the render",
          gNotifications == 2 && gLastFlags[0] == kAudioUnitRenderAction_PreRender &&
              gLastFlags[1] == kAudioUnitRenderAction_PostRender);
  // After removal another render must leave the count at 2; removing it again still answers noErr.
  AudioUnitRemoveRenderNotify(u, Notify, nullptr);
  driver.Render(64);
  r.Check("render notifications: none after removal; removing one never added answers noErr",
          gNotifications == 2 && AudioUnitRemoveRenderNotify(u, Notify, nullptr) == noErr);
  int kept = 0, removed = 0;
  // Same proc with two refCons; removing the &removed one must leave the other. One render then
  // gives kept 2, pre and post, and removed 0.
  AudioUnitAddRenderNotify(u, CountingNotify, &kept);
  AudioUnitAddRenderNotify(u, CountingNotify, &removed);
  AudioUnitRemoveRenderNotify(u, CountingNotify, &removed);
  driver.Render(64);
  AudioUnitRemoveRenderNotify(u, CountingNotify, &kept);
  r.Check("render notifications: removal takes the proc and refCon asked for, not the same proc "
          "with another refCon",
          kept == 2 && removed == 0,
          "calls " + std::to_string(kept) + " and " + std::to_string(removed));

  // A host's time stamp, byte for byte as the platform lays it out.
  auto stampOf = [](Float64 sampleTime, std::size_t flagsAt) {
    // Builds the stamp from raw bytes: sample time at byte 0, the sample-time-valid flag at
    // flagsAt, all else zero. With 56 the flag lands in mFlags; with 24 it lands inside the word
    // clock time and mFlags stays 0.
    unsigned char bytes[sizeof(AudioTimeStamp)] = {};
    const UInt32 valid = kAudioTimeStampSampleTimeValid;
    std::memcpy(bytes, &sampleTime, sizeof sampleTime);
    std::memcpy(bytes + flagsAt, &valid, sizeof valid);
    AudioTimeStamp stamp;
    std::memcpy(&stamp, bytes, sizeof stamp);
    return stamp;
  };
  {
    CorvelMacAudioBufferListStorage<2> hostList;
    float hostMemory[2][64] = {};
    // Each buffer is one channel of 256 bytes, 64 floats, enough for a 64-frame render.
    hostList.list()->mNumberBuffers = 2;
    hostList.list()->mBuffers[0] = {1, 256, hostMemory[0]};
    hostList.list()->mBuffers[1] = {1, 256, hostMemory[1]};
    AudioUnitRenderActionFlags hostFlags = 0;
    const AudioTimeStamp valid = stampOf(2.0e6, 56);
    const AudioTimeStamp wordClockOnly = stampOf(3.0e6, 24);
    const OSStatus withFlags = AudioUnitRender(u, &hostFlags, &valid, 0, 64, hostList.list());
    // The stamp with its flag at byte 24 has no valid sample time and must be refused.
    const OSStatus withoutFlags =
        AudioUnitRender(u, &hostFlags, &wordClockOnly, 0, 64, hostList.list());
    r.Check("render with a host's time stamp: the valid flag read at byte 56 (a set byte 24, the "
            "word clock time, is not it)",
            withFlags == noErr && withoutFlags == kAudioUnitErr_InvalidPropertyValue,
            StatusText(withFlags) + " / " + StatusText(withoutFlags));
  }

  // A host that gives no output memory reads the unit's.
  CorvelMacAudioBufferListStorage<2> storage;
  // Null data and zero size ask the unit to supply the output memory for 128 frames.
  AudioBufferList* list = storage.list();
  list->mNumberBuffers = 2;
  list->mBuffers[0] = {1, 0, nullptr};
  list->mBuffers[1] = {1, 0, nullptr};
  AudioTimeStamp time{};
  time.mSampleTime = 1.0e6;
  time.mFlags = kAudioTimeStampSampleTimeValid;
  AudioUnitRenderActionFlags flags = 0;
  const OSStatus nullData = AudioUnitRender(u, &flags, &time, 0, 128, list);
  const auto* left = static_cast<const float*>(list->mBuffers[0].mData);
  const auto* right = static_cast<const float*>(list->mBuffers[1].mData);
  // 512 bytes is 128 four-byte floats; right starting 128 floats after left means one block of
  // unit memory split into per-channel slices.
  r.Check(
      "render into null output pointers: the unit hands out its own memory, one slice per channel",
      nullData == noErr && left && right && right - left == 128 &&
          list->mBuffers[0].mDataByteSize == 512 &&
          std::all_of(left, left + 128, [](float x) { return std::isfinite(x); }));

  // An all-zero stamp has no flags set, hence no valid sample time.
  AudioTimeStamp noTime{};
  // Three planes, so the three-buffer list below has memory for each.
  float memory[3][64] = {};
  list->mBuffers[0] = {1, 256, memory[0]};
  list->mBuffers[1] = {1, 256, memory[1]};
  const OSStatus badTime = AudioUnitRender(u, &flags, &noTime, 0, 64, list);
  // Output bus 1 must be refused; the properties checks expect one output element.
  const OSStatus badBus = AudioUnitRender(u, &flags, &time, 1, 64, list);
  // 128 bytes hold 32 floats, too few for 64 frames.
  list->mBuffers[1].mDataByteSize = 128;
  const OSStatus shortBuffer = AudioUnitRender(u, &flags, &time, 0, 64, list);
  // Three buffers for the two-channel output bus must be refused.
  CorvelMacAudioBufferListStorage<3> three;
  three.list()->mNumberBuffers = 3;
  for (UInt32 c = 0; c < 3; ++c) {
    three.list()->mBuffers[c] = {1, 256, memory[c]};
  }
  const OSStatus tooMany = AudioUnitRender(u, &flags, &time, 0, 64, three.list());
  r.Check("render refused (InvalidPropertyValue): no valid sample time, output bus 1, a buffer too "
          "small, 3 buffers",
          badTime == kAudioUnitErr_InvalidPropertyValue &&
              badBus == kAudioUnitErr_InvalidPropertyValue &&
              shortBuffer == kAudioUnitErr_InvalidPropertyValue &&
              tooMany == kAudioUnitErr_InvalidPropertyValue);

  // One output buffer for the two-channel bus: the second channel goes to
  // the unit's own memory.
  list->mNumberBuffers = 1;
  // 256 bytes again cover 64 frames for the single buffer.
  list->mBuffers[0] = {1, 256, memory[0]};
  r.Status("render with one output buffer for two channels",
           AudioUnitRender(u, &flags, &time, 0, 64, list), noErr);
}

// Renders twice at sample time 0, then at 256, counting how often the driver's callback supplies
// input.
void CheckInputReuse(ValidationContext& ctx) {
  HostUnit unit;
  HostUnit::New(ctx.bundle.component, unit);
  ConfigureUnit(unit.get(), 44100.0, 2, 2, 256);
  RenderDriver driver(unit.get(), 2, 2, 256);
  driver.UseCallback(FillTestSignal);
  AudioUnitInitialize(unit.get());
  const OSStatus first = driver.RenderAt(0.0, 256);
  // A repeat at the same time must not pull again, so the count stays 1; the render at 256 brings
  // it to 2.
  const OSStatus again = driver.RenderAt(0.0, 256);
  const int callsAtSameTime = driver.CallbackCalls();
  const OSStatus next = driver.RenderAt(256.0, 256);
  ctx.report.Check("a render at the same sample time reuses the input; a new time pulls again",
                   first == noErr && again == noErr && next == noErr && callsAtSameTime == 1 &&
                       driver.CallbackCalls() == 2);
  // The unit's output 0 feeding its own input 0.
  const AudioUnitConnection self{unit.get(), 0, 0};
  ctx.report.Status("a connection of the unit to itself is refused",
                    SetProp(unit.get(), kAudioUnitProperty_MakeConnection, kInput, 0, self),
                    kAudioUnitErr_InvalidProperty);
}

} // namespace

// Each check opens its own units, so no unit state passes from one check to the next;
// gNotifications is reset where it is used.
void ValidateRendering(ValidationContext& ctx) {
  CheckRatesAndBlocks(ctx);
  CheckChainAndMono(ctx);
  CheckSilenceAndBypass(ctx);
  CheckNonFiniteInput(ctx);
  CheckUninitializedRender(ctx);
  CheckLimitsAndCalls(ctx);
  CheckInputReuse(ctx);
}
