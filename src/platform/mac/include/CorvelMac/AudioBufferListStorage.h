// Room for an AudioBufferList of up to N buffers, on the stack or inside an
// object, without allocating: `storage.list()->mBuffers[i]` for i < N. Ours,
// not part of any platform interface; it needs AudioBufferList declared first
// (AUPlatform.h includes it after the platform headers on every system).
#pragma once

#if !defined(__APPLE__)
#include "CorvelMac/CoreAudioTypes.h"
#endif

template <unsigned N> struct CorvelMacAudioBufferListStorage {
  static_assert(N >= 1);
  union {
    AudioBufferList head;
    unsigned char bytes[sizeof(AudioBufferList) + (N - 1) * sizeof(AudioBuffer)];
  };
  CorvelMacAudioBufferListStorage() : bytes{} {}
  AudioBufferList* list() { return &head; }
};
