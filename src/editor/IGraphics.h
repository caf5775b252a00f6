// IGraphics: the editor, as far as the plug-in base needs to know it.
//
// The base owns the attached editor, pushes parameter values into its
// controls and lets it prepare its drawing when it is attached. The full
// editor derives from this and fills in the rest.
#pragma once

class IGraphics {
public:
  virtual ~IGraphics() = default;

  // A parameter value from the plug-in side (host, state, attach). value is
  // normalized when normalized is true, else plain. Must not call back into
  // the host: the editor only marks its controls dirty.
  virtual void SetParameterFromPlug(int paramIdx, double value, bool normalized) = 0;

  // Called once when the editor is attached, before the base stores it.
  virtual void PrepDraw() = 0;
};
