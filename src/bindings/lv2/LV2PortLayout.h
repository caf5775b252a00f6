// Where each port of an LV2 plug-in built on IPluginLV2 sits. The binary and
// the generated Turtle both take the indices from here, so they cannot drift.
//
// Indices: one control input per parameter, in parameter order (port i is
// parameter i), then the audio inputs, then the audio outputs.
#pragma once

struct LV2PortLayout {
  int mNParams = 0;
  int mNChannels = 0;

  int ControlPort(int paramIdx) const { return paramIdx; }
  int AudioInPort(int ch) const { return mNParams + ch; }
  int AudioOutPort(int ch) const { return mNParams + mNChannels + ch; }
  int NPorts() const { return mNParams + 2 * mNChannels; }

  bool IsControlPort(int port) const { return port >= 0 && port < mNParams; }
  bool IsAudioInPort(int port) const {
    return port >= AudioInPort(0) && port < AudioInPort(mNChannels);
  }
  bool IsAudioOutPort(int port) const {
    return port >= AudioOutPort(0) && port < AudioOutPort(mNChannels);
  }
};
