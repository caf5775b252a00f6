/*
 * Lays out Corvel's editor from a fixed image table. Entry 0 becomes the background, and each
 * later entry becomes one switch or knob bound to its parameter, attached in table order. The
 * version caption is attached after them, and then the finished editor is handed to the plug-in.
 */
#include "CorvelEditor.h"

#include "CorvelIdentity.h"
#include "CorvelParams.h"
#include "IBitmapControl.h"
#include "IKnobControls.h"
#include "IPluginBase.h"
#include "ISwitchControls.h"
#include "ITextControl.h"

// Frame k of a strip shows step k: 21 frames for the 0..20 knobs, 8 for the
// 0..7 selectors, 2 for the switches. Resource ids run 101 to 115; there is
// no 113.
using Kind = CorvelEditorImage::Kind;
// Entry 0 must stay the background: CreateCorvelEditor attaches it separately and starts its
// control loop at index 1.
const CorvelEditorImage CORVEL_EDITOR_LAYOUT[CORVEL_EDITOR_IMAGES] = {
    {Kind::kBackground, 0, -1, "resources/img/BG.png", 101, 1, 0, 0},
    {Kind::kKnob, 1, kLowGainL, "resources/img/LGL.png", 108, 21, 266, 19},
    {Kind::kKnob, 2, kLowGainR, "resources/img/LGR.png", 109, 21, 403, 19},
    {Kind::kKnob, 3, kHighGainL, "resources/img/HGL.png", 104, 21, 547, 19},
    {Kind::kKnob, 4, kHighGainR, "resources/img/HGR.png", 105, 21, 688, 19},
    {Kind::kKnob, 5, kLowFreq, "resources/img/LF.png", 107, 8, 139, 19},
    {Kind::kKnob, 6, kHighFreq, "resources/img/HF.png", 103, 8, 826, 19},
    {Kind::kKnob, 7, kLowpass, "resources/img/LPF.png", 111, 8, 822, 159},
    {Kind::kKnob, 8, kHighpass, "resources/img/HPF.png", 106, 8, 133, 159},
    {Kind::kKnob, 9, kOutL, "resources/img/LO.png", 110, 21, 403, 159},
    {Kind::kKnob, 10, kOutR, "resources/img/RO.png", 114, 21, 543, 159},
    {Kind::kSwitch, 11, kBypass, "resources/img/BY.png", 102, 2, 724, 184},
    {Kind::kSwitch, 12, kMidSide, "resources/img/MS.png", 112, 2, 301, 184},
    {Kind::kSwitch, 13, kOversampling, "resources/img/OVER.png", 115, 2, 0, 286},
};

const char* const CORVEL_CAPTION_TEXT = "Version " CORVEL_VERSION;

IGraphics* CreateCorvelEditor(IPluginBase* pPlug, IGraphics* pGraphics) {
  if (!pPlug || !pGraphics) {
    return nullptr;
  }
  const CorvelEditorImage& bg = CORVEL_EDITOR_LAYOUT[0];
  pGraphics->AttachBackground(bg.resourceId, bg.name);
  for (int i = 1; i < CORVEL_EDITOR_IMAGES; ++i) {
    const CorvelEditorImage& image = CORVEL_EDITOR_LAYOUT[i];
    // The strip is destroyed at the end of each iteration, after its control has been built from
    // its address.
    IBitmap strip = pGraphics->LoadIBitmap(image.resourceId, image.name, image.frames, false);
    // Only kSwitch entries become stepping switches. Every other entry past index 0 becomes a
    // vertically dragged knob, and that includes a background kind placed later in the table.
    if (image.kind == Kind::kSwitch) {
      pGraphics->AttachControl(new ISwitchControl(pPlug, image.x, image.y, image.paramIdx, &strip));
    } else {
      pGraphics->AttachControl(new IKnobMultiControl(pPlug, image.x, image.y, image.paramIdx,
                                                     &strip, kDragVertical, DEFAULT_GEARING));
    }
  }
  // Fourteen-point white regular text, centred, unrotated.
  const IText caption(14, &COLOR_WHITE, "Monaco", IText::kTextRegular, IText::kTextCentred, 0,
                      IText::kRenderDefault);
  // The caption's box runs from x 0 to 100 and y 10 to 30, across the panel's top-left corner.
  pGraphics->AttachControl(
      new ITextControl(pPlug, IRECT(0, 10, 100, 30), &caption, CORVEL_CAPTION_TEXT));
  // Attaching comes last, so the plug-in receives a layout with every control already in place.
  pPlug->AttachGraphics(pGraphics);
  return pGraphics;
}
