// Audio data descriptions shared by AudioUnits and their hosts: stream
// formats, buffer lists, timestamps and channel layout tags.
#pragma once

#include "CorvelMac/MacTypes.h"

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
  kAudioFormatFlagIsPacked = 1u << 3,
  kAudioFormatFlagIsNonInterleaved = 1u << 5,
};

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

// The time of a render. Only the members with a set flag in mFlags are valid.
struct AudioTimeStamp {
  Float64 mSampleTime;
  UInt64 mHostTime;
  Float64 mRateScalar;
  UInt32 mFlags;
  UInt32 mReserved;
};

enum : UInt32 {
  kAudioTimeStampSampleTimeValid = 1u << 0,
};

using AudioChannelLayoutTag = UInt32;
enum : AudioChannelLayoutTag {
  kAudioChannelLayoutTag_Mono = 0x00640001u,
  kAudioChannelLayoutTag_Stereo = 0x00650002u,
  kAudioChannelLayoutTag_Unknown = 0xFFFF0000u,
};
