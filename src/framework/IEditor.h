// IEditor: the editor as the plug-in base and the bindings know it.
//
// The framework owns an attached editor through this interface and calls
// nothing else on it, so a program that only renders audio links none of the
// drawing stack. The editor library's IGraphics implements it; tests use a
// recording stand-in.
//
// Threads: every call comes from the host's main (user-interface) thread,
// or from a host thread holding the plug-in mutex; the audio thread never
// calls an editor.
#pragma once

class IEditor {
public:
  // The plug-in deletes its editor through this, before its parameters.
  virtual ~IEditor() = default;

  // A parameter value from the plug-in side (host, state, attach). value is
  // normalized when normalized is true, else plain. Must not call back into
  // the host: the editor only updates and marks its controls.
  virtual void SetParameterFromPlug(int paramIdx, double value, bool normalized) = 0;

  // Called once when the editor is attached, after every parameter's value
  // has been pushed and before the plug-in stores it.
  virtual void PrepDraw() = 0;

  // Opens the editor's view inside the host's parent window (null: a view
  // of its own for the host to place) and returns it, or null when it
  // cannot.
  virtual void* OpenWindow(void* pParent) = 0;

  // Closes the view OpenWindow made; nothing when none is open.
  virtual void CloseWindow() = 0;
};
