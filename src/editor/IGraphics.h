// IGraphics: the plug-in's editor, host-neutral.
//
// It owns the ordered list of controls (index 0 is the background; later
// controls draw on top and are hit first), the window-sized off-screen bitmap
// every control draws into and a scratch bitmap for masked rotation. It moves
// parameter values between the plug-in and the controls both ways, routes
// mouse and key events to the control under the mouse (with the host's
// gesture notifications around every change the user makes), and runs the
// dirty test and drawing pass a platform's timer and paint callbacks drive.
// Everything that needs a window system is the platform's
// (IGraphicsPlatform); IGraphics is abstract.
//
// The plug-in base owns an attached editor and knows it only as IEditor; the
// editor knows the plug-in, never the other way round.
//
// Threads: the host's user-interface thread, which runs the platform's events
// and timer, and the plug-in's pushes (SetParameterFromPlug, under the plug-in
// mutex). Images and fonts come from the process-wide caches (BitmapStorage,
// FontStorage), which any thread may use.
//
// Bad input changes nothing: indices outside the lists, parameters the
// plug-in does not have, null arguments and values that are not numbers are
// ignored.
#pragma once

#include "IBitmap.h"
#include "IChannelBlend.h"
#include "IColor.h"
#include "IControl.h"
#include "IEditor.h"
#include "IGraphicsPlatform.h"
#include "IMouseMod.h"
#include "IRECT.h"
#include "IText.h"

#include "Core_PtrList.h"
#include "Raster_Bitmap.h"

#include <memory>

class IParam;
class IPluginBase;
class Raster_IFont;

// The timer rate of an editor asked for none.
inline constexpr int FALLBACK_FRAME_RATE = 25;

class IGraphics : public IEditor, public IGraphicsPlatform {
public:
  // Allocates no bitmap; a frame rate of 0 or less becomes FALLBACK_FRAME_RATE.
  IGraphics(IPluginBase* pPlug, int w, int h, int refreshFPS = 0);
  // Deletes the key catcher, the controls (last first) and both bitmaps.
  // Cached images and fonts stay in their caches. Tells the plug-in nothing.
  ~IGraphics() override;
  IGraphics(const IGraphics&) = delete;
  IGraphics& operator=(const IGraphics&) = delete;

  // ---- IEditor ----

  // Every control bound to the parameter follows the value, and every
  // auxiliary binding to it. A plain value is normalized with the parameter
  // first; a parameter the plug-in lacks, or a value that is not a finite
  // number, is ignored. Never calls back into the plug-in.
  void SetParameterFromPlug(int paramIdx, double value, bool normalized) override;
  // Makes the off-screen bitmap (editor size) and the scratch bitmap.
  void PrepDraw() override;
  void* OpenWindow(void* pParent) override { return OpenView(pParent); }
  // Ends a gesture in progress, drops the mouse capture, closes the view.
  void CloseWindow() override;
  void* GetWindow() { return GetView(); }
  bool WindowIsOpen() { return GetView() != nullptr; }

  // ---- Set-up ----

  // The background image at index 0 (one frame, overwriting what is below).
  void AttachBackground(int id, const char* name);
  // A panel of one colour over the whole editor at index 0.
  void AttachPanelBackground(const IColor* pColor);
  // Takes ownership; returns the control's index (null: -1).
  int AttachControl(IControl* pControl);
  // The control that gets the keys no listed control takes (owned).
  void AttachKeyCatcher(IControl* pControl);
  IControl* GetControl(int idx) { return mControls.Get(idx); }
  int NControls() const { return mControls.GetSize(); }

  // The image cached under the resource id, decoded by the platform
  // (OSLoadBitmap) on first use: one shared bitmap per id in the process.
  // An image that cannot be loaded gives an empty bitmap (no pixels, 0 x 0)
  // that is not cached, so a later call tries again. nStates below 1 count
  // as 1.
  IBitmap LoadIBitmap(int id, const char* name, int nStates = 1, bool framesAreHorizontal = false);
  // One more holder of the bitmap, or one fewer; the last release deletes it
  // (BitmapStorage).
  void RetainBitmap(IBitmap* pBitmap);
  void ReleaseBitmap(IBitmap* pBitmap);
  // New cached bitmaps: the image scaled to w x h, or the rectangle cut out.
  IBitmap ScaleBitmap(IBitmap* pSrc, int w, int h);
  IBitmap CropBitmap(IBitmap* pSrc, IRECT* pR);

  // ---- Parameters (indices are parameter indices, values normalized) ----

  void SetControlFromPlug(int controlIdx, double normalizedValue);
  // As a prompt would: every control bound to the parameter takes the value
  // and pushes it to the plug-in.
  void SetParameterFromGUI(int paramIdx, double normalizedValue);
  void SetAllControlsDirty();
  void ClampControl(int paramIdx, double lo, double hi, bool normalized);
  void HideControl(int paramIdx, bool hide);
  void GrayOutControl(int paramIdx, bool gray);
  void AssignParamNameToolTips();

  // ---- Prompts ----

  // A menu of the parameter's display texts for enumerated parameters and
  // boolean ones with texts (the chosen entry's value is applied); otherwise
  // a text entry holding the current value. Nothing when any argument is null.
  void PromptUserInput(IControl* pControl, IParam* pParam, IRECT* pTextRect);
  // A committed text entry. Display texts map to their values; otherwise (or
  // when no display text matches) the text must start with a number. Text
  // that gives no number, or not a finite one, changes nothing.
  void SetFromStringAfterPrompt(IControl* pControl, IParam* pParam, const char* txt);

  // ---- Events from the platform (editor pixels, origin top left) ----

  void OnMouseDown(int x, int y, IMouseMod* pMod);
  void OnMouseUp(int x, int y, IMouseMod* pMod);
  void OnMouseDrag(int x, int y, IMouseMod* pMod);
  // Whether the mouse is now captured.
  bool OnMouseDblClick(int x, int y, IMouseMod* pMod);
  void OnMouseWheel(int x, int y, IMouseMod* pMod, int delta);
  bool OnMouseOver(int x, int y, IMouseMod* pMod);
  void OnMouseOut();
  // Whether a control took the key.
  bool OnKeyDown(int x, int y, int key);
  void ReleaseMouseCapture();
  void OnGUIIdle();

  // ---- Drawing pass ----

  // The timer half: r becomes the union of r and every dirty control's
  // rectangle (hidden ones too); whether any control was dirty.
  bool IsDirty(IRECT* pR);
  // The paint half: redraws the controls meeting the region into the
  // off-screen bitmap and puts it on screen (DrawScreen's result). In strict
  // mode a control is cleaned only when the region covers all of it (within
  // the editor): a change made since the last timer tick survives a repaint
  // of some other region.
  bool Draw(IRECT* pR);
  void SetStrictDrawing(bool strict);
  // Deletes every control and both bitmaps, makes the bitmaps at the new size
  // and tells the plug-in (ResizeGraphics); the caller attaches controls
  // again. A gesture in progress ends, an open text entry closes and no
  // control is hovered or captured afterwards.
  virtual void Resize(int w, int h);

  // ---- Drawing operations for controls (into the off-screen bitmap) ----

  // Only the part of dest inside the region being repainted is drawn, taken
  // from the matching part of the source (srcX, srcY is dest's top left).
  bool DrawBitmap(IBitmap* pBitmap, IRECT* pDest, int srcX, int srcY,
                  const IChannelBlend* pBlend = nullptr);
  // Frame bmpState (1-based; 0 and below draw frame 1) of the image.
  bool DrawBitmap(IBitmap* pBitmap, IRECT* pDest, int bmpState = 1,
                  const IChannelBlend* pBlend = nullptr);
  // The whole image turned by angle (radians) about its centre moved down by
  // yOffsetZeroDeg, centred on (destCtrX, destCtrY); not clipped to the
  // region being repainted.
  bool DrawRotatedBitmap(IBitmap* pBitmap, int destCtrX, int destCtrY, double angle,
                         int yOffsetZeroDeg = 0, const IChannelBlend* pBlend = nullptr);
  // base with its alpha replaced by mask turned by angle (degrees), top turned
  // over it, drawn at (x, y).
  bool DrawRotatedMask(IBitmap* pBase, IBitmap* pMask, IBitmap* pTop, int x, int y, double angle,
                       const IChannelBlend* pBlend = nullptr);
  // Text from the rectangle's top, aligned by the style, not clipped; with
  // measure, sets the rectangle to the text's extent instead. False when no
  // font can be had for the style.
  bool DrawIText(IText* pTxt, const char* str, IRECT* pR, bool measure = false);
  virtual bool MeasureIText(IText* pTxt, const char* str, IRECT* pR) {
    return DrawIText(pTxt, str, pR, true);
  }
  // The cached font of the style (made on first use); null when none can be made.
  Raster_IFont* CacheFont(IText* pTxt);
  bool FillIRect(const IColor* pColor, IRECT* pR, const IChannelBlend* pBlend = nullptr);
  // One-pixel outline through (L, T) and (R, B): one pixel outside the filled area.
  bool DrawRect(const IColor* pColor, IRECT* pR);
  bool DrawLine(const IColor* pColor, float x1, float y1, float x2, float y2,
                const IChannelBlend* pBlend = nullptr, bool antiAlias = false);
  // Angle in radians, 0 pointing up, growing clockwise.
  bool DrawRadialLine(const IColor* pColor, float cx, float cy, float angle, float rMin, float rMax,
                      const IChannelBlend* pBlend = nullptr, bool antiAlias = false);
  bool DrawVerticalLine(const IColor* pColor, int xi, int yLo, int yHi);
  bool DrawHorizontalLine(const IColor* pColor, int yi, int xLo, int xHi);
  // At a fraction 0..1 of the rectangle (x from the left, y from the bottom).
  bool DrawVerticalLine(const IColor* pColor, IRECT* pR, float x);
  bool DrawHorizontalLine(const IColor* pColor, IRECT* pR, float y);
  bool DrawArc(const IColor* pColor, float cx, float cy, float r, float minAngle, float maxAngle,
               const IChannelBlend* pBlend = nullptr, bool antiAlias = false);
  bool DrawCircle(const IColor* pColor, float cx, float cy, float r,
                  const IChannelBlend* pBlend = nullptr, bool antiAlias = false);
  bool FillCircle(const IColor* pColor, int cx, int cy, float r,
                  const IChannelBlend* pBlend = nullptr, bool antiAlias = false);
  bool RoundRect(const IColor* pColor, IRECT* pR, const IChannelBlend* pBlend, int cornerRadius,
                 bool antiAlias);
  bool FillRoundRect(const IColor* pColor, IRECT* pR, const IChannelBlend* pBlend, int cr,
                     bool antiAlias);
  bool FillTriangle(const IColor* pColor, int x1, int y1, int x2, int y2, int x3, int y3,
                    const IChannelBlend* pBlend = nullptr);
  bool FillIConvexPolygon(const IColor* pColor, const int* x, const int* y, int npoints,
                          const IChannelBlend* pBlend = nullptr);
  bool DrawPoint(const IColor* pColor, float x, float y, const IChannelBlend* pBlend = nullptr,
                 bool antiAlias = false);
  // Writes the pixel as it is, no blending; nothing outside the bitmap.
  bool ForcePixel(const IColor* pColor, int x, int y);
  // Transparent black outside the bitmap.
  IColor GetPoint(int x, int y);
  Raster_PixelValue* GetBits();
  Raster_IBitmap* GetScreenBitmap() { return mScreenBitmap.get(); }

  // ---- Fields ----

  IPluginBase* GetPlug() { return mOwnerPlug; }
  int Width() const { return mEditorWidth; }
  int Height() const { return mEditorHeight; }
  int FPS() const { return mFrameRate; }
  const IRECT& GetPaintArea() const { return mPaintArea; }
  bool IsStrictDrawing() const { return mStrictPaint; }
  int GetMouseOver() const { return mHoverIdx; }
  int GetMouseCapture() const { return mCapturedIdx; }
  // The parameter whose host gesture is open (begun, not yet ended), or -1.
  int GetGestureParam() const { return mGestureParam; }
  void HandleMouseOver(bool canHandle) { mHoverEnabled = canHandle; }
  void EnableTooltips(bool enable) { mTooltipsOn = enable; }
  bool TooltipsEnabled() const { return mTooltipsOn; }

protected:
  // Hit search: the captured control, else the topmost control under the
  // point that is neither hidden nor grey (grey ones qualify for hover when
  // they allow it); -1 for none.
  int GetMouseControlIdx(int x, int y, bool mouseOver = false);

  bool mCursorIsHidden = false;
  int mCursorSavedX = -1;
  int mCursorSavedY = -1;

private:
  friend class GestureScope;

  // Host gestures. At most one is open, begun by a mouse-down (or a
  // double-click taken as one) on a bound control and ended by the mouse-up,
  // by the next mouse-down, by closing or by a resize.
  void BeginGesture(int paramIdx);
  void EndGesture();
  bool IsPluginParam(int paramIdx);
  // Whether the drawing pass redrew all of a control's rectangle that lies in
  // the editor.
  bool CoversControl(const IRECT& region, const IRECT& controlArea) const;
  void DrawStrict(const IRECT& region);
  void DrawDirtyControls();
  IRECT ClipToScreen(const IRECT& r) const;
  void DrawTextInPaintArea(Raster_IFont* pFont, const char* str, const IRECT& r, unsigned format);

  Core_PtrList<IControl> mControls;
  IPluginBase* mOwnerPlug;
  IRECT mPaintArea;
  std::unique_ptr<Raster_IBitmap> mScreenBitmap;
  std::unique_ptr<Raster_IBitmap> mScratchBitmap;
  int mEditorWidth;
  int mEditorHeight;
  int mFrameRate;
  int mCapturedIdx = -1;
  int mHoverIdx = -1;
  int mLastMouseX = 0;
  int mLastMouseY = 0;
  int mGestureParam = -1;
  bool mHoverEnabled = false;
  bool mStrictPaint = true;
  bool mTooltipsOn = false;
  std::unique_ptr<IControl> mKeyFallback;
};
