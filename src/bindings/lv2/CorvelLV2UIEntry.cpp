// The LV2 user interface of the Corvel bundle (a module of its own, apart from
// the audio module): the one exported symbol, lv2ui_descriptor, and its
// callbacks. The editor is the X11 one, in the host's parent window when the
// host gives one (ui:parent) and in a window of its own otherwise; it runs on
// the host's idle calls (ui:idleInterface).
//
// No exception leaves a callback: instantiate answers null on any failure.
#include "CorvelEditor.h"
#include "CorvelIdentity.h"
#include "CorvelLV2UIPlug.h"
#include "IGraphicsX11.h"

#include <lv2/ui/ui.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

struct CorvelLV2UI {
  std::unique_ptr<CorvelLV2UIPlug> mPlug;
  IGraphicsX11* mGraphics = nullptr; // owned by the plug-in
  void* mParent = nullptr;           // the host's window, or null

  ~CorvelLV2UI() {
    if (mPlug && mGraphics) {
      if (mGraphics->GetWindow()) {
        mGraphics->CloseWindow();
      }
      mPlug->OnGUIClose();
    }
  }
};

const void* Feature(const LV2_Feature* const* features, const char* uri) {
  for (int i = 0; features && features[i]; ++i) {
    if (features[i]->URI && std::strcmp(features[i]->URI, uri) == 0) {
      return features[i]->data;
    }
  }
  return nullptr;
}

bool IsCorvel(const char* pluginURI) {
  return pluginURI && (std::strcmp(pluginURI, CORVEL_LV2_URI_STEREO) == 0 ||
                       std::strcmp(pluginURI, CORVEL_LV2_URI_MONO) == 0);
}

// The images lie in the bundle folder itself.
std::string ImageFolder(const char* bundlePath) {
  std::string folder = bundlePath ? bundlePath : "";
  while (folder.size() > 1 && folder.back() == '/') {
    folder.pop_back();
  }
  return folder;
}

LV2UI_Handle Instantiate(const LV2UI_Descriptor* /*descriptor*/, const char* pluginURI,
                         const char* bundlePath, LV2UI_Write_Function write,
                         LV2UI_Controller controller, LV2UI_Widget* widget,
                         const LV2_Feature* const* features) {
  if (!IsCorvel(pluginURI) || !write || !widget) {
    return nullptr;
  }
  try {
    auto ui = std::make_unique<CorvelLV2UI>();
    const auto* pTouch = static_cast<const LV2UI_Touch*>(Feature(features, LV2_UI__touch));
    ui->mPlug = std::make_unique<CorvelLV2UIPlug>(write, controller, pTouch);
    ui->mGraphics =
        new IGraphicsX11(ui->mPlug.get(), CORVEL_EDITOR_WIDTH, CORVEL_EDITOR_HEIGHT,
                         CORVEL_EDITOR_FPS, ImageFolder(bundlePath), bundlePath ? bundlePath : "");
    if (!CreateCorvelEditor(ui->mPlug.get(), ui->mGraphics)) {
      delete ui->mGraphics;
      ui->mGraphics = nullptr;
      return nullptr;
    }
    ui->mParent = const_cast<void*>(Feature(features, LV2_UI__parent));
    void* window = ui->mGraphics->OpenWindow(ui->mParent);
    if (!window) {
      ui->mPlug.reset();
      return nullptr;
    }
    if (const auto* pResize = static_cast<const LV2UI_Resize*>(Feature(features, LV2_UI__resize));
        pResize && pResize->ui_resize) {
      pResize->ui_resize(pResize->handle, CORVEL_EDITOR_WIDTH, CORVEL_EDITOR_HEIGHT);
    }
    ui->mPlug->OnGUIOpen();
    *widget = window;
    return ui.release();
  } catch (...) {
    return nullptr;
  }
}

void Cleanup(LV2UI_Handle handle) {
  delete static_cast<CorvelLV2UI*>(handle);
}

void PortEvent(LV2UI_Handle handle, uint32_t port, uint32_t bufferSize, uint32_t format,
               const void* buffer) {
  static_cast<CorvelLV2UI*>(handle)->mPlug->PortEvent(port, bufferSize, format, buffer);
}

// 0 while the editor is open; 1 once its window is gone (closed by the user
// or with the host's), which tells the host to let the interface go.
int Idle(LV2UI_Handle handle) {
  return static_cast<CorvelLV2UI*>(handle)->mGraphics->Idle() ? 0 : 1;
}

// Hosts without a window of their own for the editor (ui:showInterface): the
// editor's own window, opened again after the user closed it.
int Show(LV2UI_Handle handle) {
  auto* ui = static_cast<CorvelLV2UI*>(handle);
  if (!ui->mGraphics->GetWindow() && !ui->mGraphics->OpenWindow(ui->mParent)) {
    return 1;
  }
  return 0;
}

int Hide(LV2UI_Handle handle) {
  static_cast<CorvelLV2UI*>(handle)->mGraphics->CloseWindow();
  return 0;
}

const void* ExtensionData(const char* uri) {
  static const LV2UI_Idle_Interface idle = {Idle};
  static const LV2UI_Show_Interface show = {Show, Hide};
  if (uri && std::strcmp(uri, LV2_UI__idleInterface) == 0) {
    return &idle;
  }
  if (uri && std::strcmp(uri, LV2_UI__showInterface) == 0) {
    return &show;
  }
  return nullptr;
}

const LV2UI_Descriptor kDescriptor = {CORVEL_LV2_URI_UI, Instantiate, Cleanup, PortEvent,
                                      ExtensionData};

} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) {
  return index == 0 ? &kDescriptor : nullptr;
}
