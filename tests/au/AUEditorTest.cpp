// The unit's editor: made when a host asks for one, not before, and in step
// with the parameters the host sets.
#include "AUTestUnit.h"
#include "CorvelEditor.h"
#include "CorvelParams.h"
#include "IGraphicsHeadless.h"

#include <gtest/gtest.h>

namespace {

TEST(AUEditor, MadeOnlyWhenAHostAsksForAView) {
  TestUnit unit;
  IPluginAU* plug = unit.plug();
  ASSERT_NE(plug, nullptr);
  EXPECT_EQ(plug->GetGUI(), nullptr);

  // The view properties answer before any editor exists.
  UInt32 size = 0;
  Boolean writable = true;
  EXPECT_EQ(AudioUnitGetPropertyInfo(unit.get(), kAudioUnitProperty_CocoaUI, kAudioUnitScope_Global,
                                     0, &size, &writable),
            noErr);
  EXPECT_EQ(size, 16u);
  ComponentDescription view{};
  ASSERT_EQ(unit.Get(kAudioUnitProperty_GetUIComponentList, kAudioUnitScope_Global, view), noErr);
  EXPECT_EQ(view.componentType, kAudioUnitCarbonViewComponentType);
  EXPECT_EQ(view.componentSubType, static_cast<OSType>(plug->GetUniqueID()));
  EXPECT_EQ(plug->GetGUI(), nullptr);

  // Asked for: laid out once, even with no images to show (this unit's
  // bundle has none registered here).
  auto* editor = dynamic_cast<IGraphicsHeadless*>(plug->MakeEditor());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(plug->MakeEditor(), editor);
  EXPECT_EQ(editor->NControls(), 15);
  EXPECT_EQ(editor->Width(), CORVEL_EDITOR_WIDTH);
  IRECT whole(0, 0, CORVEL_EDITOR_WIDTH, CORVEL_EDITOR_HEIGHT);
  EXPECT_TRUE(editor->Draw(&whole));

  // The host's parameter sets reach the controls.
  ASSERT_EQ(AudioUnitSetParameter(unit.get(), kHighFreq, kAudioUnitScope_Global, 0, 7.0f, 0),
            noErr);
  EXPECT_EQ(editor->GetControl(6)->GetValue(), 1.0);
  IRECT dirty;
  EXPECT_TRUE(editor->IsDirty(&dirty));
  EXPECT_EQ(dirty, editor->GetControl(6)->GetRECT());
}

} // namespace
