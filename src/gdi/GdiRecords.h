// The records behind HDC and HGDIOBJ, and the pools that recycle them.
// Internal to the drawing-context layer.
#pragma once

#include "Core_Mutex.h"
#include "Gdi.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GdiFontFace;

struct GDI_Context {
  unsigned char* mBlock = nullptr; // owned allocation, pixels inside it
  std::uint32_t* mPixels = nullptr;
  int mWidth = 0;
  int mHeight = 0;
  HGDIOBJ mPen = nullptr;
  HGDIOBJ mBrush = nullptr;
  HGDIOBJ mFont = nullptr;
  bool mPooled = false;
  int mTextColor = 0; // 0xRRGGBB
  int mBkColor = 0xFFFFFF;
  int mBkMode = TRANSPARENT;
  RECT mClip;
  std::vector<RECT> mClipStack;
};

struct GDI_Object {
  int mType = 0;
  int mUseCount = 0;
  int mSelectedCount = 0;      // context slots holding it
  bool mDeletePending = false; // deleted while selected: freed on the last deselection
  bool mPooled = false;
  bool mNeverFree = false;
  int mColor = 0; // pens and brushes, 0xRRGGBB
  int mPenWidth = 0;
  std::shared_ptr<GdiFontFace> mFace;
  double mRotation = 0.0; // degrees
  int mAntialias = 0;     // 0 the context's default, 3 off, 4 on
  std::string mName;      // as asked for, style suffixes included
};

// Records come from the pools (or the heap) zeroed, and go back zeroed or are
// freed. The pool mutex and lists live for the whole process, so contexts and
// fonts released while other static objects are torn down at unload still
// find them; once the unloader has run, released records are freed directly.
//
// The same recursive mutex guards selection bookkeeping (use and selection
// counts, deferred deletion), so fonts can be shared between threads. Lock
// order: this mutex before GdiFreeTypeMutex(), never the other way round.
Core_Mutex& GdiPoolMutex();
GDI_Context* GdiAcquireContext();
void GdiReleaseContext(GDI_Context* ctx);
GDI_Object* GdiAcquireObject();
void GdiReleaseObject(GDI_Object* obj);

// True for a handle that points at a record in use (not null, a
// pseudo-handle or pooled).
bool GdiIsLiveContext(HDC hdc);
bool GdiIsLiveObject(HGDIOBJ obj);

// Counts of records waiting in the pools, for tests.
int GdiPooledContextCount();
int GdiPooledObjectCount();
