// Basic scalar types, status codes and helpers shared by every interface of
// this platform layer.
//
// This layer stands in for the system interfaces that the AudioUnit binding and
// the AudioUnit host call on systems without those frameworks. Names and
// shapes are the public ones, so binding code is the same on every system.
// Constant values are the public ones where our interface contract fixes them
// (selectors, property ids, scopes, status codes, flags); the few constants that
// only select behaviour inside this layer (string encodings, number types, path
// styles) carry values of this layer's own, so code must always use the names.
#pragma once

#include <cstddef>
#include <cstdint>

#include "CorvelMac/FourCC.h"

using UInt8 = std::uint8_t;
using SInt8 = std::int8_t;
using UInt16 = std::uint16_t;
using SInt16 = std::int16_t;
using UInt32 = std::uint32_t;
using SInt32 = std::int32_t;
using UInt64 = std::uint64_t;
using SInt64 = std::int64_t;
using Float32 = float;
using Float64 = double;
using Boolean = unsigned char;

using OSStatus = SInt32;
using OSErr = SInt16;
using OSType = UInt32;
using FourCharCode = UInt32;

using Ptr = char*;
using Handle = Ptr*;

enum : OSStatus {
  noErr = 0,
  // A CoreFoundation object could not be made (e.g. the factory preset array).
  coreFoundationUnknownErr = -4960,
};

// Status codes of this layer itself, returned only for misuse of the layer by
// a caller (a null or dead instance handle, a null pointer where the layer
// needs memory, a factory that made nothing, an unknown query selector). They
// lie in a block that no interface code above uses.
enum : OSStatus {
  kCorvelMacErr_InvalidInstance = -29101,
  kCorvelMacErr_InvalidArgument = -29102,
  kCorvelMacErr_CreationFailed = -29103,
  kCorvelMacErr_UnknownSelector = -29104,
};

// A packed release number as hosts announce themselves: the four bytes of a
// 32-bit number 0xMMmmSSnn (major, minor and bug fix, stage, non-release
// revision) as the processor stores it, so on a little-endian processor the
// major revision is the last byte.
struct NumVersion {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  UInt8 majorRev;
  UInt8 minorAndBugRev;
  UInt8 stage;
  UInt8 nonRelRev;
#else
  UInt8 nonRelRev;
  UInt8 stage;
  UInt8 minorAndBugRev;
  UInt8 majorRev;
#endif
};
static_assert(sizeof(NumVersion) == 4);
