// IGraphics: the plug-in's editor.
//
// The plug-in base owns the attached editor and calls it only through
// IEditor (parameter pushes, the drawing set-up, its window); the editor
// knows the plug-in and the framework, never the other way round. The full
// editor fills in the rest.
#pragma once

#include "IEditor.h"

class IGraphics : public IEditor {
public:
  ~IGraphics() override = default;
};
