// The editor of Corvel's AudioUnit instances, made when a host asks for a
// view (IPluginBase::MakeEditor). Its images are the bundle's resources.
#pragma once

class IEditor;
class IPluginBase;

// Lays out Corvel's editor for the instance and attaches it; the images come
// from the Resources folder of the bundle registered under Corvel's bundle
// identifier (none found: the editor opens without them).
IEditor* MakeCorvelAUEditor(IPluginBase* pPlug);
