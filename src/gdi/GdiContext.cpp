/*
 * Creates and deletes memory drawing contexts and keeps their clip rectangle and colours. Each
 * entry point first checks GdiIsLiveContext, so null and pooled records are ignored. The pixel
 * block is over-allocated so that the first pixel can be moved to a 64-byte boundary. mBlock keeps
 * the pointer calloc returned, which is what deletion frees.
 */
#include "GdiObjectSlots.h"
#include "GdiRecords.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::uintptr_t kPixelAlignment = 64;

RECT Intersect(const RECT& a, const RECT& b) {
  RECT r;
  r.left = std::max(a.left, b.left);
  r.top = std::max(a.top, b.top);
  r.right = std::min(a.right, b.right);
  r.bottom = std::min(a.bottom, b.bottom);
  // An empty intersection keeps zero width or height at the larger left or top. For example,
  // {0,0,10,10} and {20,20,30,30} give {20,20,20,20}.
  if (r.right < r.left) {
    r.right = r.left;
  }
  if (r.bottom < r.top) {
    r.bottom = r.top;
  }
  return r;
}

} // namespace

HDC GDI_CreateMemContext(HDC /*hdc*/, int w, int h) {
  if (w < 1 || h < 1 || w > GDI_MAX_CONTEXT_SIDE || h > GDI_MAX_CONTEXT_SIDE) {
    return nullptr;
  }
  // 64-bit arithmetic: at the side limit the byte count is 2^30.
  const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u;
  auto* block = static_cast<unsigned char*>(std::calloc(bytes + kPixelAlignment - 1, 1));
  if (!block) {
    return nullptr;
  }
  GDI_Context* ctx = GdiAcquireContext();
  if (!ctx) {
    std::free(block);
    return nullptr;
  }
  const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(block);
  // Rounds up to the next multiple of 64. A block at 0x1008 gets its pixels at 0x1040, 56 bytes
  // in, which is within the 63 spare bytes.
  const std::uintptr_t aligned = (address + kPixelAlignment - 1) & ~(kPixelAlignment - 1);
  ctx->mBlock = block;
  ctx->mPixels = reinterpret_cast<std::uint32_t*>(block + (aligned - address));
  ctx->mWidth = w;
  ctx->mHeight = h;
  ctx->mTextColor = 0;
  ctx->mClip = RECT{0, 0, w, h};
  return ctx;
}

std::uint32_t* GDI_GetCtxFrameBuffer(HDC hdc) {
  if (!GdiIsLiveContext(hdc)) {
    return nullptr;
  }
  return hdc->mPixels;
}

void GDI_DeleteGfxContext(HDC hdc) {
  if (!GdiIsLiveContext(hdc)) {
    return;
  }
  // Slots are left before the block is freed and the record goes back to the pool.
  GdiLeaveSlot(&hdc->mPen);
  GdiLeaveSlot(&hdc->mBrush);
  GdiLeaveSlot(&hdc->mFont);
  std::free(hdc->mBlock);
  GdiReleaseContext(hdc);
}

void GDI_PushClipRegion(HDC hdc) {
  if (!GdiIsLiveContext(hdc)) {
    return;
  }
  try {
    hdc->mClipStack.push_back(hdc->mClip);
  } catch (...) {
    // Out of memory: this save is lost and the matching pop restores an
    // earlier clip.
  }
}

void GDI_SetClipRegion(HDC hdc, const RECT* r) {
  if (!GdiIsLiveContext(hdc) || !r) {
    return;
  }
  // Only ever narrows the clip; popping a saved clip is the way back to a wider one.
  hdc->mClip = Intersect(hdc->mClip, *r);
}

void GDI_PopClipRegion(HDC hdc) {
  if (!GdiIsLiveContext(hdc) || hdc->mClipStack.empty()) {
    return;
  }
  hdc->mClip = hdc->mClipStack.back();
  hdc->mClipStack.pop_back();
}

void SetTextColor(HDC hdc, int rgb) {
  if (GdiIsLiveContext(hdc)) {
    hdc->mTextColor = rgb & 0xFFFFFF;
  }
}

void SetBkColor(HDC hdc, int rgb) {
  if (GdiIsLiveContext(hdc)) {
    hdc->mBkColor = rgb & 0xFFFFFF;
  }
}

void SetBkMode(HDC hdc, int mode) {
  if (GdiIsLiveContext(hdc)) {
    hdc->mBkMode = mode;
  }
}
