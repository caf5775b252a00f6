// A small plug-in on the standalone binding that records what the base does
// to it, and an editor that records what it is told.
#pragma once

#include "IEditor.h"
#include "IPluginStandalone.h"
#include "MakeFourCharCode.h"

#include <string>
#include <vector>

class RecordingEditor : public IEditor {
public:
  struct Push {
    int idx;
    double value;
    bool normalized;
  };
  explicit RecordingEditor(std::vector<std::string>* pEvents = nullptr) : mEvents(pEvents) {}
  ~RecordingEditor() override {
    if (mEvents) {
      mEvents->push_back("editor deleted");
    }
  }
  void SetParameterFromPlug(int idx, double value, bool normalized) override {
    mPushes.push_back({idx, value, normalized});
  }
  void PrepDraw() override { ++mPrepDraws; }
  void* OpenWindow(void*) override { return nullptr; }
  void CloseWindow() override {}

  std::vector<Push> mPushes;
  int mPrepDraws = 0;
  std::vector<std::string>* mEvents;
};

class TestPlugin : public IPluginStandalone {
public:
  explicit TestPlugin(int nParams = 3, const char* channelIO = "1-1 2-2", int nPresets = 1,
                      bool doesChunks = false)
      : IPluginStandalone(IPluginInstanceInfo{}, nParams, channelIO, nPresets, "Test", "", "Maker",
                          0x00030100, MakeFourCharCode("Tst1"), MakeFourCharCode("Mkr1"), 0, false,
                          doesChunks, false, 0) {}

  void OnParamChange(int idx) override {
    Core_MutexLock lock(GetMutex());
    mChanged.push_back(idx);
  }
  void InformHostOfParamChange(int idx, double normalized) override {
    mInformed.push_back({idx, normalized});
  }
  // With mOutputOverride set, processing writes its values (repeated) to
  // every output instead of passing the input through.
  void ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames) override {
    if (mOutputOverride.empty()) {
      IPluginStandalone::ProcessDoubleReplacing(inputs, outputs, nFrames);
      return;
    }
    for (int c = 0; c < NOutChannels(); ++c) {
      for (int s = 0; s < nFrames; ++s) {
        outputs[c][s] = mOutputOverride[static_cast<size_t>(s) % mOutputOverride.size()];
      }
    }
  }

  struct Informed {
    int idx;
    double normalized;
  };
  std::vector<int> mChanged;
  std::vector<Informed> mInformed;
  std::vector<double> mOutputOverride;
};
