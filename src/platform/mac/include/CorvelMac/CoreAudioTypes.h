// Audio data descriptions shared by AudioUnits and their hosts: stream
// formats, buffer lists, timestamps and channel layout tags.
#pragma once

#include "CorvelMac/MacTypes.h"

#include <cstddef>

struct AudioStreamBasicDescription {
  Float64 mSampleRate;
  UInt32 mFormatID;
  UInt32 mFormatFlags;
  UInt32 mBytesPerPacket;
  UInt32 mFramesPerPacket;
  UInt32 mBytesPerFrame;
  UInt32 mChannelsPerFrame;
  UInt32 mBitsPerChannel;
  UInt32 mReserved;
};
static_assert(sizeof(AudioStreamBasicDescription) == 40);

constexpr UInt32 kAudioFormatLinearPCM = CorvelMacFourCC("lpcm");

enum : UInt32 {
  kAudioFormatFlagIsFloat = 1u << 0,
  kAudioFormatFlagIsBigEndian = 1u << 1,
  kAudioFormatFlagIsSignedInteger = 1u << 2,
  kAudioFormatFlagIsPacked = 1u << 3,
  kAudioFormatFlagIsNonInterleaved = 1u << 5,
};

// The byte order flag of samples in this processor's own order.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
constexpr UInt32 kAudioFormatFlagsNativeEndian = kAudioFormatFlagIsBigEndian;
#else
constexpr UInt32 kAudioFormatFlagsNativeEndian = 0;
#endif

// One buffer of audio: mNumberChannels interleaved channels (1 for the
// non-interleaved layout every buffer here uses), mDataByteSize bytes at mData.
struct AudioBuffer {
  UInt32 mNumberChannels;
  UInt32 mDataByteSize;
  void* mData;
};

// A count followed by that many buffers. The declared array holds one; a list
// of more buffers is made in storage large enough for them (see
// AudioBufferListStorage.h).
struct AudioBufferList {
  UInt32 mNumberBuffers;
  AudioBuffer mBuffers[1];
};

// A position in SMPTE time code, part of a time stamp.
struct SMPTETime {
  SInt16 mSubframes;
  SInt16 mSubframeDivisor;
  UInt32 mCounter;
  UInt32 mType;
  UInt32 mFlags;
  SInt16 mHours;
  SInt16 mMinutes;
  SInt16 mSeconds;
  SInt16 mFrames;
};
static_assert(sizeof(SMPTETime) == 24);

// The time of a render. Only the members with a set flag in mFlags are valid.
// Hosts build it with every member, so the layout is theirs to the byte: the
// flags sit behind the word clock time and the SMPTE time.
struct AudioTimeStamp {
  Float64 mSampleTime;
  UInt64 mHostTime;
  Float64 mRateScalar;
  UInt64 mWordClockTime;
  SMPTETime mSMPTETime;
  UInt32 mFlags;
  UInt32 mReserved;
};
static_assert(sizeof(AudioTimeStamp) == 64);
static_assert(offsetof(AudioTimeStamp, mSMPTETime) == 32);
static_assert(offsetof(AudioTimeStamp, mFlags) == 56);

enum : UInt32 {
  kAudioTimeStampSampleTimeValid = 1u << 0,
  kAudioTimeStampHostTimeValid = 1u << 1,
  kAudioTimeStampRateScalarValid = 1u << 2,
  kAudioTimeStampWordClockTimeValid = 1u << 3,
  kAudioTimeStampSMPTETimeValid = 1u << 4,
};

using AudioChannelLayoutTag = UInt32;
enum : AudioChannelLayoutTag {
  kAudioChannelLayoutTag_Mono = 0x00640001u,
  kAudioChannelLayoutTag_Stereo = 0x00650002u,
  kAudioChannelLayoutTag_Unknown = 0xFFFF0000u,
};
