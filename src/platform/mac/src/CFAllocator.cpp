// Allocators: the C library heap (null, kCFAllocatorDefault) or a host's pair
// of functions.
#include <cstdlib>

#include "CFObject.h"
#include "CorvelMac/HostSupport.h"

namespace corvelmac {
namespace {

// An allocator built from a host's allocate and deallocate functions. Every request is forwarded
// together with the info pointer given at creation.
class AllocatorObject final : public CFObject {
public:
  static constexpr CFTypeID kType = kAllocatorType;
  using AllocateFn = void* (*)(CFIndex, void*);
  using DeallocateFn = void (*)(void*, void*);

  AllocatorObject(AllocateFn allocateFn, DeallocateFn deallocateFn, void* info)
      : CFObject(kType, false), mAllocate(allocateFn), mDeallocate(deallocateFn), mInfo(info) {}

  void* allocate(CFIndex size) const { return mAllocate(size, mInfo); }
  void deallocate(void* ptr) const { mDeallocate(ptr, mInfo); }
  std::string describe() const override { return "<allocator>"; }

private:
  AllocateFn mAllocate;
  DeallocateFn mDeallocate;
  void* mInfo;
};

} // namespace
} // namespace corvelmac

using namespace corvelmac;

extern "C" {

CFTypeID CFAllocatorGetTypeID(void) {
  return kAllocatorType;
}

CFAllocatorRef CFAllocatorGetDefault(void) {
  return kCFAllocatorDefault;
}

// A null allocator means the C heap. A size of zero or less yields null without calling anything,
// and so does a reference that is not an allocator object.
void* CFAllocatorAllocate(CFAllocatorRef allocator, CFIndex size, CFOptionFlags /*hint*/) {
  if (size <= 0)
    return nullptr;
  if (allocator == nullptr)
    return std::malloc(static_cast<std::size_t>(size));
  const auto* custom = objectAs<AllocatorObject>(allocator);
  return custom != nullptr ? custom->allocate(size) : nullptr;
}

// Memory must go back to the allocator that gave it. Null frees with std::free, a custom allocator
// passes the pointer to its deallocate function, and any other reference does nothing.
void CFAllocatorDeallocate(CFAllocatorRef allocator, void* ptr) {
  if (ptr == nullptr)
    return;
  if (allocator == nullptr) {
    std::free(ptr);
    return;
  }
  if (const auto* custom = objectAs<AllocatorObject>(allocator))
    custom->deallocate(ptr);
}

CFAllocatorRef CorvelMacAllocatorCreate(void* (*allocate)(CFIndex size, void* info),
                                        void (*deallocate)(void* ptr, void* info), void* info) {
  // Both functions are required because allocate and deallocate each call theirs without checking.
  if (allocate == nullptr || deallocate == nullptr)
    return nullptr;
  return handleOf<CFAllocatorRef>(new AllocatorObject(allocate, deallocate, info));
}

} // extern "C"
