// IPluginBase: the roads parameter changes travel (from the host, from the
// editor, to the editor) and the parameter state.
#include "IPluginBase.h"

#include "IEditor.h"
#include "Log.h"

#include <cmath>
#include <cstddef>
#include <cstring>

// Editor road: the normalized value is stored, the host is told, then OnParamChange runs, all
// under mMutex. The editor is not sent the value back.
void IPluginBase::SetParameterFromGUI(int paramIdx, double normalizedValue) {
  Core_MutexLock lock(mMutex);
  Trace(TRACE_LOC, "%d:%f", paramIdx, normalizedValue);
  IParam* pParam = GetParam(paramIdx);
  if (!pParam) {
    return;
  }
  pParam->SetNormalized(normalizedValue);
  InformHostOfParamChange(paramIdx, normalizedValue);
  OnParamChange(paramIdx);
}

// Host road: the host's value goes through Set rather than SetNormalized, and an unknown index
// returns false.
bool IPluginBase::SetParameterFromHost(int paramIdx, double value) {
  Core_MutexLock lock(mMutex);
  IParam* pParam = GetParam(paramIdx);
  if (!pParam) {
    return false;
  }
  pParam->Set(value);
  // The editor shows what the parameter now holds: a value the parameter
  // refused (not a number) must not reach the controls.
  if (mGraphics) {
    mGraphics->SetParameterFromPlug(paramIdx, pParam->Value(), false);
  }
  OnParamChange(paramIdx);
  return true;
}

// Sends every parameter's normalized value with the flag set to true and prepares drawing. It then
// takes the new editor in place of the current one, deleting the old one unless it is the same
// object.
void IPluginBase::AttachGraphics(IEditor* pGraphics) {
  if (!pGraphics) {
    return;
  }
  Core_MutexLock lock(mMutex);
  for (int i = 0; i < NParams(); ++i) {
    pGraphics->SetParameterFromPlug(i, GetParam(i)->GetNormalized(), true);
  }
  pGraphics->PrepDraw();
  if (mGraphics != pGraphics) {
    delete mGraphics;
  }
  mGraphics = pGraphics;
}

IEditor* IPluginBase::MakeEditor() {
  std::lock_guard lock(mEditorMakerMutex);
  // The maker runs only when no editor exists, and the result is whatever mGraphics holds
  // afterwards, so a maker that attaches none leaves it null. The separate mutex keeps concurrent
  // calls from running the maker side by side.
  if (!mGraphics && mEditorMaker) {
    mEditorMaker(this);
  }
  return mGraphics;
}

void IPluginBase::RedrawParamControls() {
  if (!mGraphics) {
    return;
  }
  for (int i = 0; i < NParams(); ++i) {
    mGraphics->SetParameterFromPlug(i, GetParam(i)->Value(), false);
  }
}

void IPluginBase::OnParamReset() {
  for (int i = 0; i < NParams(); ++i) {
    OnParamChange(i);
  }
}

void IPluginBase::DirtyParameters() {
  Core_MutexLock lock(mMutex);
  for (int i = 0; i < NParams(); ++i) {
    InformHostOfParamChange(i, GetParam(i)->GetNormalized());
  }
}

bool IPluginBase::SerializeParams(ByteChunk* pChunk) {
  Core_MutexLock lock(mMutex);
  if (!pChunk) {
    return false;
  }
  bool ok = true;
  // Writes one double per parameter in index order. The loop stops at the first Put whose returned
  // size did not grow by eight bytes.
  for (int i = 0; i < NParams() && ok; ++i) {
    double v = GetParam(i)->Value();
    int before = pChunk->Size();
    ok = pChunk->Put(&v) == before + static_cast<int>(sizeof(v));
    Trace(TRACE_LOC, "%d %s %f", i, GetParam(i)->GetNameForHost(), v);
  }
  return ok;
}

int IPluginBase::UnserializeParams(ByteChunk* pChunk, int startPos) {
  Core_MutexLock lock(mMutex);
  // A null chunk gives -1 without touching any parameter, though OnParamReset still runs.
  int pos = pChunk ? startPos : -1;
  for (int i = 0; i < NParams() && pos >= 0; ++i) {
    double v = 0.0;
    pos = pChunk->Get(&v, pos);
    // A chunk that ends early leaves this parameter and the rest as they
    // were: setting the missing value to 0 would corrupt the setting.
    if (pos >= 0) {
      GetParam(i)->Set(v);
      Trace(TRACE_LOC, "%d %s %f", i, GetParam(i)->GetNameForHost(), v);
    }
  }
  OnParamReset();
  return pos;
}

bool IPluginBase::SerializeState(ByteChunk* pChunk) {
  return SerializeParams(pChunk);
}

int IPluginBase::UnserializeState(ByteChunk* pChunk, int startPos) {
  return UnserializeParams(pChunk, startPos);
}

// startPos counts doubles, not bytes: parameter i is read at byte (startPos + i) * 8. Both sides
// are compared as floats, and a NaN on either side fails the test.
bool IPluginBase::CompareState(const unsigned char* data, int startPos) {
  if (!data && NParams() > 0) {
    return false;
  }
  for (int i = 0; i < NParams(); ++i) {
    double stored = 0.0;
    std::memcpy(&stored, data + static_cast<size_t>(startPos) * sizeof(double) + sizeof(double) * i,
                sizeof(double));
    float a = static_cast<float>(GetParam(i)->Value());
    float b = static_cast<float>(stored);
    if (!(std::fabs(a - b) < 1e-5f)) {
      return false;
    }
  }
  return true;
}
