// The doors of the Corvel AudioUnit bundle, its only exports:
//   Corvel_Entry      Component Manager entry point (one function, selectors)
//   Corvel_Factory    AudioComponent factory (an interface whose Lookup hands
//                     out one method per AudioUnit call)
//   Corvel_ViewEntry  the legacy editor view component
// Both unit doors end in the same IPluginAU operations, which lock the same
// plug-in mutex. Open, Close, CanDo and Version run without it; effect
// construction is serialised process-wide by MakePlug's own mutex.
//
// No exception leaves a door, and a null pointer where memory was expected
// gets kAUBindingErr_BadArgument rather than a crash.
#include "CorvelAUEditor.h"
#include "CorvelIdentity.h"
#include "EffectFactory.h"
#include "IPluginAUTypes.h"

#include <cstddef>
#include <cstring>
#include <new>

// C linkage keeps the names unmangled, and default visibility exports them even when the rest of
// the library is built with hidden symbols.
#define CORVEL_AU_EXPORT extern "C" __attribute__((visibility("default")))

// Declared with the export macro ahead of their definitions, which carry no attributes of their
// own.
CORVEL_AU_EXPORT ComponentResult Corvel_Entry(ComponentParameters* params, Handle storage);
CORVEL_AU_EXPORT AudioComponentPlugInInterface*
Corvel_Factory(const AudioComponentDescription* inDesc);
CORVEL_AU_EXPORT ComponentResult Corvel_ViewEntry(ComponentParameters* params, Handle storage);

namespace {

// Passed in every instance's info as the view factory class name.
constexpr const char* kViewFactoryClassName = "Corvel_View";

// Constructs the effect in memory (or on the heap when memory is null), one
// construction at a time in the whole process. Null when it fails.
IPluginAU* MakePlug(void* memory) {
  // A function-local static, constructed once on first use; it serialises MakeEffect calls from
  // both doors and from all instances.
  static Core_Mutex sMutex;
  Core_MutexLock lock(sMutex);
  const IPluginInstanceInfo info{CORVEL_AU_BUNDLE_ID, kViewFactoryClassName};
  IPluginAU* pPlug = MakeEffect(info, memory);
  if (pPlug) {
    // The editor is made when a host asks for a view, not before.
    pPlug->SetEditorMaker(&MakeCorvelAUEditor);
  }
  return pPlug;
}

// What every opened instance gets before the host sees it.
void PrepareOpenedPlug(IPluginAU* pPlug, AudioComponentInstance ci) {
  // Shared by both open paths, so an instance is in the same state whichever door made it: the
  // instance is recorded first, then host-specific setup runs, then the preset pruning.
  pPlug->SetComponentInstance(ci);
  pPlug->HostSpecificInit();
  pPlug->PruneUninitializedPresets();
}

bool CanDo(long selector) {
  // Three closed ranges of selector constants, so the answer depends on their numeric order: a
  // selector strictly between SetParameter and Reset, or outside all three ranges, is reported as
  // unsupported.
  return (selector >= kAudioUnitInitializeSelect && selector <= kAudioUnitSetParameterSelect) ||
         (selector >= kAudioUnitResetSelect &&
          selector <= kAudioUnitRemovePropertyListenerSelect) ||
         (selector >= kAudioUnitRenderSelect && selector <= kAudioUnitScheduleParametersSelect);
}

// ---- Component Manager slots ----

class Slots {
public:
  // Reads the host's parameter block in place, so the block must outlive the Slots.
  explicit Slots(const ComponentParameters* params) : mParams(params) {}

  // Whether the block carries slots 0 .. last.
  bool Has(int last) const {
    // Checks both the fixed slot array and the block's byte size. With an 8-byte long, Has(5)
    // needs 5 under the slot count and paramSize of at least 48.
    return last < kCorvelMacComponentSlotCount &&
           mParams->paramSize >= static_cast<unsigned>((last + 1) * static_cast<int>(sizeof(long)));
  }
  long Raw(int i) const { return mParams->params[i]; }
  template <class T> T Pointer(int i) const { return reinterpret_cast<T>(mParams->params[i]); }
  // Keeps only the low 32 bits of the slot's long.
  UInt32 U32(int i) const { return static_cast<UInt32>(mParams->params[i]); }
  // Reinterprets the first sizeof(Float32) bytes of the slot as a float rather than converting the
  // integer; memcpy avoids reading the long through a float pointer.
  Float32 F32(int i) const {
    Float32 value = 0.0f;
    std::memcpy(&value, &mParams->params[i], sizeof value);
    return value;
  }

private:
  const ComponentParameters* mParams;
};

IPluginAU* PlugOfStorage(Handle storage) {
  // The storage handle is the IPluginAU pointer itself, as stored by OpenEntryInstance.
  return reinterpret_cast<IPluginAU*>(storage);
}

ComponentResult OpenEntryInstance(const Slots& slots) {
  // Slot 1 carries the component instance; a short block or a null instance is refused before
  // anything is built.
  const auto ci = slots.Has(1) ? slots.Pointer<ComponentInstance>(1) : nullptr;
  if (!ci) {
    return kAUBindingErr_BadArgument;
  }
  // With null memory the effect goes on the heap, and the delete at the close selector frees it.
  IPluginAU* pPlug = MakePlug(nullptr);
  if (!pPlug) {
    return kAUBindingErr_OutOfMemory;
  }
  PrepareOpenedPlug(pPlug, ci);
  // Stored last, after preparation, so no later call reaches a half-prepared plug-in.
  SetComponentInstanceStorage(ci, reinterpret_cast<Handle>(pPlug));
  return noErr;
}

// The unit selectors: the slots each reads, then the operation.
ComponentResult DispatchUnitSelector(IPluginAU* pPlug, SInt16 what, const Slots& slots) {
  // Each case checks Has for the highest slot it reads and breaks to the bad-argument return when
  // the block is too short; selectors that read no slots skip the check.
  switch (what) {
  case kAudioUnitInitializeSelect:
    return pPlug->DoInitialize();
  case kAudioUnitUninitializeSelect:
    return pPlug->DoUninitialize();
  case kAudioUnitGetPropertyInfoSelect:
    if (!slots.Has(5))
      break;
    // Slots 1 to 3 are property, scope and element as 32-bit values; slots 4 and 5 are the host's
    // pointers.
    return pPlug->DoGetPropertyInfo(slots.U32(1), slots.U32(2), slots.U32(3),
                                    slots.Pointer<UInt32*>(4), slots.Pointer<Boolean*>(5));
  case kAudioUnitGetPropertySelect:
    if (!slots.Has(5))
      break;
    return pPlug->DoGetProperty(slots.U32(1), slots.U32(2), slots.U32(3), slots.Pointer<void*>(4),
                                slots.Pointer<UInt32*>(5));
  case kAudioUnitSetPropertySelect:
    if (!slots.Has(5))
      break;
    return pPlug->DoSetProperty(slots.U32(1), slots.U32(2), slots.U32(3),
                                slots.Pointer<const void*>(4), slots.U32(5));
  case kAudioUnitGetParameterSelect:
    if (!slots.Has(4))
      break;
    return pPlug->DoGetParameter(slots.U32(1), slots.U32(2), slots.U32(3),
                                 slots.Pointer<AudioUnitParameterValue*>(4));
  case kAudioUnitSetParameterSelect:
    if (!slots.Has(4))
      break;
    // The value slot is read as float bits through F32, not as an integer.
    return pPlug->DoSetParameter(slots.U32(1), slots.U32(2), slots.U32(3), slots.F32(4));
  case kAudioUnitResetSelect:
    return pPlug->DoReset();
  case kAudioUnitAddPropertyListenerSelect:
    if (!slots.Has(3))
      break;
    return pPlug->DoAddPropertyListener(
        slots.U32(1), slots.Pointer<AudioUnitPropertyListenerProc>(2), slots.Pointer<void*>(3));
  case kAudioUnitRemovePropertyListenerSelect:
    if (!slots.Has(2))
      break;
    return pPlug->DoRemovePropertyListener(slots.U32(1),
                                           slots.Pointer<AudioUnitPropertyListenerProc>(2));
  case kAudioUnitRemovePropertyListenerWithUserDataSelect:
    if (!slots.Has(3))
      break;
    return pPlug->DoRemovePropertyListenerWithUserData(
        slots.U32(1), slots.Pointer<AudioUnitPropertyListenerProc>(2), slots.Pointer<void*>(3));
  case kAudioUnitRenderSelect:
    if (!slots.Has(5))
      break;
    return pPlug->DoRender(slots.Pointer<AudioUnitRenderActionFlags*>(1),
                           slots.Pointer<const AudioTimeStamp*>(2), slots.U32(3), slots.U32(4),
                           slots.Pointer<AudioBufferList*>(5));
  case kAudioUnitAddRenderNotifySelect:
    if (!slots.Has(2))
      break;
    return pPlug->DoAddRenderNotify(slots.Pointer<AURenderCallback>(1), slots.Pointer<void*>(2));
  case kAudioUnitRemoveRenderNotifySelect:
    if (!slots.Has(2))
      break;
    return pPlug->DoRemoveRenderNotify(slots.Pointer<AURenderCallback>(1), slots.Pointer<void*>(2));
  case kAudioUnitScheduleParametersSelect:
    if (!slots.Has(2))
      break;
    return pPlug->DoScheduleParameters(slots.Pointer<const AudioUnitParameterEvent*>(1),
                                       slots.U32(2));
  case kMusicDeviceMIDIEventSelect:
    if (!slots.Has(4))
      break;
    return pPlug->DoMIDIEvent(slots.U32(1), slots.U32(2), slots.U32(3), slots.U32(4));
  case kMusicDeviceSysExSelect:
    if (!slots.Has(2))
      break;
    return pPlug->DoSysEx(slots.Pointer<const UInt8*>(1), slots.U32(2));
  case kMusicDevicePrepareInstrumentSelect:
  // Accepted as no-ops without reading any slots.
  case kMusicDeviceReleaseInstrumentSelect:
  case kMusicDeviceStopNoteSelect:
    return noErr;
  case kMusicDeviceStartNoteSelect: {
    if (!slots.Has(5))
      break;
    // Both pointers are checked because the note ID is written through one and read from the
    // other; the ID is the pitch passed through TruncToInt, and nothing else is done with the
    // note.
    auto* pNoteID = slots.Pointer<NoteInstanceID*>(3);
    const auto* pNoteParams = slots.Pointer<const MusicDeviceNoteParams*>(5);
    if (!pNoteID || !pNoteParams) {
      return kAUBindingErr_BadArgument;
    }
    *pNoteID = static_cast<NoteInstanceID>(TruncToInt(pNoteParams->mPitch));
    return noErr;
  }
  default:
    // Unknown selectors get badComponentSelector, which differs from the bad-argument answer given
    // for a short block.
    return badComponentSelector;
  }
  // A block too short for the selector's arguments.
  return kAUBindingErr_BadArgument;
}

// ---- AudioComponent factory ----

// One heap block per instance: the interface, the effect's constructor and
// destructor, then (64 bytes in) the storage the effect is built in.
struct AUInstanceRecord {
  // First member, at offset 0, so the interface pointer handed to the host is also the record
  // pointer that Open, Close and every method receive as self.
  AudioComponentPlugInInterface mPlugInInterface;
  // Corvel_Factory fills these with Construct and Destruct; Open and Close call them on the
  // storage after the header.
  IPluginAU* (*mConstruct)(void* memory, AudioComponentInstance ci);
  void (*mDestruct)(void* memory);
  // Pads the header to exactly kRecordHeaderSize bytes, as the static_assert below checks.
  void* mReserved[2];
};
constexpr std::size_t kRecordHeaderSize = 64;
// Guards StorageOf, which adds the constant rather than sizeof: a larger header would overlap the
// effect's storage.
static_assert(sizeof(AUInstanceRecord) == kRecordHeaderSize);
static_assert(offsetof(AUInstanceRecord, mPlugInInterface) == 0);
// The effect object starts at the header's end; the block is aligned so that
// any alignment the effect needs up to this holds.
constexpr std::align_val_t kRecordAlignment{64};

void* StorageOf(AUInstanceRecord* pRecord) {
  return reinterpret_cast<unsigned char*>(pRecord) + kRecordHeaderSize;
}

IPluginAU* PlugOfRecord(void* self) {
  // std::launder is needed because the effect was built by placement into raw storage and is
  // reached through a cast pointer; a null self gives null.
  return self ? std::launder(
                    reinterpret_cast<IPluginAU*>(StorageOf(static_cast<AUInstanceRecord*>(self))))
              : nullptr;
}

// The aligned delete matches the aligned nothrow new in Corvel_Factory.
void FreeRecord(AUInstanceRecord* pRecord) {
  pRecord->~AUInstanceRecord();
  ::operator delete(pRecord, kRecordAlignment);
}

IPluginAU* Construct(void* memory, AudioComponentInstance /*ci*/) {
  IPluginAU* pPlug = MakePlug(memory);
  // The doors address the object at the storage itself.
  if (pPlug && static_cast<void*>(pPlug) != memory) {
    pPlug->~IPluginAU();
    return nullptr;
  }
  return pPlug;
}

void Destruct(void* memory) {
  // Destroys in place only; the memory belongs to the record, and FreeRecord frees it.
  std::launder(reinterpret_cast<IPluginAU*>(memory))->~IPluginAU();
}

OSStatus Open(void* self, AudioComponentInstance ci) {
  auto* pRecord = static_cast<AUInstanceRecord*>(self);
  if (!pRecord) {
    return kAUBindingErr_BadArgument;
  }
  IPluginAU* pPlug = pRecord->mConstruct(StorageOf(pRecord), ci);
  if (!pPlug) {
    // The host does not close after a failed open: the record goes now.
    FreeRecord(pRecord);
    return kAUBindingErr_OutOfMemory;
  }
  // The same preparation as at the Component Manager door.
  PrepareOpenedPlug(pPlug, ci);
  return noErr;
}

OSStatus Close(void* self) {
  auto* pRecord = static_cast<AUInstanceRecord*>(self);
  if (!pRecord) {
    return kAUBindingErr_BadArgument;
  }
  // The effect lives inside the record's block, so it is destroyed before the block is freed.
  pRecord->mDestruct(StorageOf(pRecord));
  FreeRecord(pRecord);
  return noErr;
}

// Each method takes the interface record, then exactly the arguments of its
// AudioUnit call, and does what its selector does at the other door.

OSStatus AUMethodInitialize(void* self) {
  IPluginAU* pPlug = PlugOfRecord(self);
  // A null self gives a bad argument; every method below follows the same pattern.
  return pPlug ? pPlug->DoInitialize() : kAUBindingErr_BadArgument;
}

OSStatus AUMethodUninitialize(void* self) {
  IPluginAU* pPlug = PlugOfRecord(self);
  return pPlug ? pPlug->DoUninitialize() : kAUBindingErr_BadArgument;
}

OSStatus AUMethodGetPropertyInfo(void* self, AudioUnitPropertyID prop, AudioUnitScope scope,
                                 AudioUnitElement elem, UInt32* outDataSize, Boolean* outWritable) {
  IPluginAU* pPlug = PlugOfRecord(self);
  return pPlug ? pPlug->DoGetPropertyInfo(prop, scope, elem, outDataSize, outWritable)
               : kAUBindingErr_BadArgument;
}

OSStatus AUMethodGetProperty(void* self, AudioUnitPropertyID inID, AudioUnitScope inScope,
                             AudioUnitElement inElement, void* outData, UInt32* ioDataSize) {
  IPluginAU* pPlug = PlugOfRecord(self);
  return pPlug ? pPlug->DoGetProperty(inID, inScope, inElement, outData, ioDataSize)
               : kAUBindingErr_BadArgument;
}

OSStatus AUMethodSetProperty(void* self, AudioUnitPropertyID inID, AudioUnitScope inScope,
                             AudioUnitElement inElement, const void* inData, UInt32 inDataSize) {
  IPluginAU* pPlug = PlugOfRecord(self);
  return pPlug ? pPlug->DoSetProperty(inID, inScope, inElement, inData, inDataSize)
               : kAUBindingErr_BadArgument;
}

OSStatus AUMethodGetParameter(void* self, AudioUnitParameterID param, AudioUnitScope scope,
                              AudioUnitElement elem, AudioUnitParameterValue* value) {
  IPluginAU* pPlug = PlugOfRecord(self);
  return pPlug ? pPlug->DoGetParameter(param, scope, elem, value) : kAUBindingErr_BadArgument;
}

OSStatus AUMethodSetParameter(void* self, AudioUnitParameterID param, AudioUnitScope scope,
                              AudioUnitElement elem, AudioUnitParameterValue value,
                              UInt32 /*bufferOffset*/) {
  IPluginAU* pPlug = PlugOfRecord(self);
  // bufferOffset is ignored, so the call matches the SetParameter selector, which reads no offset
  // slot.
  return pPlug ? pPlug->DoSetParameter(param, scope, elem, value) : kAUBindingErr_BadArgument;
}

OSStatus AUMethodReset(void* self, AudioUnitScope /*scope*/, AudioUnitElement /*elem*/) {
  IPluginAU* pPlug = PlugOfRecord(self);
  // Scope and element are ignored, just as the Reset selector reads no slots.
  return pPlug ? pPlug->DoReset() : kAUBindingErr_BadArgument;
}

OSStatus AUMethodAddPropertyListener(void* self, AudioUnitPropertyID prop,
                                     AudioUnitPropertyListenerProc proc, void* userData) {
  IPluginAU* pPlug = PlugOfRecord(self);
  return pPlug ? pPlug->DoAddPropertyListener(prop, proc, userData) : kAUBindingErr_BadArgument;
}

OSStatus AUMethodRemovePropertyListener(void* self, AudioUnitPropertyID prop,
                                        AudioUnitPropertyListenerProc proc) {
  IPluginAU* pPlug = PlugOfRecord(self);
  return pPlug ? pPlug->DoRemovePropertyListener(prop, proc) : kAUBindingErr_BadArgument;
}

OSStatus AUMethodRemovePropertyListenerWithUserData(void* self, AudioUnitPropertyID prop,
                                                    AudioUnitPropertyListenerProc proc,
                                                    void* userData) {
  IPluginAU* pPlug = PlugOfRecord(self);
  return pPlug ? pPlug->DoRemovePropertyListenerWithUserData(prop, proc, userData)
               : kAUBindingErr_BadArgument;
}

OSStatus AUMethodRender(void* self, AudioUnitRenderActionFlags* ioActionFlags,
                        const AudioTimeStamp* inTimeStamp, UInt32 inOutputBusNumber,
                        UInt32 inNumberFrames, AudioBufferList* ioData) {
  IPluginAU* pPlug = PlugOfRecord(self);
  // Arguments pass straight through, in the order of the Render selector's slots 1 to 5.
  return pPlug ? pPlug->DoRender(ioActionFlags, inTimeStamp, inOutputBusNumber, inNumberFrames,
                                 ioData)
               : kAUBindingErr_BadArgument;
}

OSStatus AUMethodAddRenderNotify(void* self, AURenderCallback proc, void* userData) {
  IPluginAU* pPlug = PlugOfRecord(self);
  return pPlug ? pPlug->DoAddRenderNotify(proc, userData) : kAUBindingErr_BadArgument;
}

OSStatus AUMethodRemoveRenderNotify(void* self, AURenderCallback proc, void* userData) {
  IPluginAU* pPlug = PlugOfRecord(self);
  return pPlug ? pPlug->DoRemoveRenderNotify(proc, userData) : kAUBindingErr_BadArgument;
}

OSStatus AUMethodScheduleParameters(void* self, const AudioUnitParameterEvent* events,
                                    UInt32 numEvents) {
  IPluginAU* pPlug = PlugOfRecord(self);
  return pPlug ? pPlug->DoScheduleParameters(events, numEvents) : kAUBindingErr_BadArgument;
}

// The host calls each method through this generic type, so it must call back with the exact
// signature for the selector; the compiler checks no mismatch here.
template <class Function> AudioComponentMethod AsMethod(Function* function) {
  return reinterpret_cast<AudioComponentMethod>(function);
}

AudioComponentMethod Lookup(SInt16 selector) {
  switch (selector) {
  case kAudioUnitInitializeSelect:
    return AsMethod(AUMethodInitialize);
  case kAudioUnitUninitializeSelect:
    return AsMethod(AUMethodUninitialize);
  case kAudioUnitGetPropertyInfoSelect:
    return AsMethod(AUMethodGetPropertyInfo);
  case kAudioUnitGetPropertySelect:
    return AsMethod(AUMethodGetProperty);
  case kAudioUnitSetPropertySelect:
    return AsMethod(AUMethodSetProperty);
  case kAudioUnitGetParameterSelect:
    return AsMethod(AUMethodGetParameter);
  case kAudioUnitSetParameterSelect:
    return AsMethod(AUMethodSetParameter);
  case kAudioUnitResetSelect:
    return AsMethod(AUMethodReset);
  case kAudioUnitAddPropertyListenerSelect:
    return AsMethod(AUMethodAddPropertyListener);
  case kAudioUnitRemovePropertyListenerSelect:
    return AsMethod(AUMethodRemovePropertyListener);
  case kAudioUnitRenderSelect:
    return AsMethod(AUMethodRender);
  case kAudioUnitAddRenderNotifySelect:
    return AsMethod(AUMethodAddRenderNotify);
  case kAudioUnitRemoveRenderNotifySelect:
    return AsMethod(AUMethodRemoveRenderNotify);
  case kAudioUnitScheduleParametersSelect:
    return AsMethod(AUMethodScheduleParameters);
  case kAudioUnitRemovePropertyListenerWithUserDataSelect:
    return AsMethod(AUMethodRemovePropertyListenerWithUserData);
  default:
    // Null marks the selector as unsupported at this door; the MusicDevice selectors, which the
    // Component Manager door answers, are not offered here.
    return nullptr;
  }
}

// ---- Legacy editor view ----

struct AUCarbonViewRecord {
  ComponentInstance mCI = nullptr;
  // Filled at view creation, and null when the unit is not an IPluginAU of this process.
  IPluginAU* mPlug = nullptr;
};

// The plug-in behind a unit of this process, whichever door opened it.
IPluginAU* FindPlug(AudioUnit unit) {
  IPluginBase* pBase = nullptr;
  UInt32 size = sizeof pBase;
  // Goes through AudioUnitGetProperty, so it works for units opened by either door; dynamic_cast
  // gives null for a base that is not an IPluginAU.
  if (!unit || AudioUnitGetProperty(unit, kIPluginAUProperty_PlugInObject, kAudioUnitScope_Global,
                                    0, &pBase, &size) != noErr) {
    return nullptr;
  }
  return dynamic_cast<IPluginAU*>(pBase);
}

} // namespace

// ---- The exports ----

ComponentResult Corvel_Entry(ComponentParameters* params, Handle storage) {
  if (!params) {
    return kAUBindingErr_BadArgument;
  }
  const Slots slots(params);
  switch (params->what) {
  case kComponentOpenSelect:
    return OpenEntryInstance(slots);
  case kComponentCloseSelect:
    if (!storage) {
      return kAUBindingErr_BadArgument;
    }
    // Storage holds the heap effect from OpenEntryInstance, and it is freed here.
    delete PlugOfStorage(storage);
    return noErr;
  case kComponentCanDoSelect:
    // CanDo answers 1 or 0, never an error code, and answers 0 when slot 0 is missing.
    return slots.Has(0) && CanDo(slots.Raw(0)) ? 1 : 0;
  case kComponentVersionSelect:
    // With an instance, the answer is its own version; before one exists, it is the packed build
    // version.
    return storage ? PlugOfStorage(storage)->GetEffectVersion(false) : CORVEL_PACKED_VERSION;
  default:
    break;
  }
  // Every remaining selector needs an opened instance.
  if (!storage) {
    return kAUBindingErr_BadArgument;
  }
  return DispatchUnitSelector(PlugOfStorage(storage), params->what, slots);
}

AudioComponentPlugInInterface* Corvel_Factory(const AudioComponentDescription* /*inDesc*/) {
  // One aligned block holds the header plus the effect, sized by EffectObjectSize; nothrow turns a
  // failure into a null return to the host.
  void* memory =
      ::operator new(kRecordHeaderSize + EffectObjectSize(), kRecordAlignment, std::nothrow);
  if (!memory) {
    return nullptr;
  }
  // The interface's fourth member, which is reserved, is null; the effect itself is built only
  // when the host calls Open.
  auto* pRecord = new (memory)
      AUInstanceRecord{{Open, Close, Lookup, nullptr}, Construct, Destruct, {nullptr, nullptr}};
  return &pRecord->mPlugInInterface;
}

ComponentResult Corvel_ViewEntry(ComponentParameters* params, Handle storage) {
  if (!params) {
    return kAUBindingErr_BadArgument;
  }
  const Slots slots(params);
  auto* pView = reinterpret_cast<AUCarbonViewRecord*>(storage);
  switch (params->what) {
  case kComponentOpenSelect: {
    // Slot 1 is the view's own component instance, where its record is stored.
    const auto ci = slots.Has(1) ? slots.Pointer<ComponentInstance>(1) : nullptr;
    if (!ci) {
      return kAUBindingErr_BadArgument;
    }
    // The plug-in is looked up later, when the view is created.
    auto* pNew = new (std::nothrow) AUCarbonViewRecord{ci, nullptr};
    if (!pNew) {
      return kAUBindingErr_OutOfMemory;
    }
    // Later view selectors receive this record as storage.
    SetComponentInstanceStorage(ci, reinterpret_cast<Handle>(pNew));
    return noErr;
  }
  case kAudioUnitCarbonViewCreateSelect: {
    // Slots: 1 edited unit, 2 window, 3 parent control, 4 location, 5 size,
    // 6 out control.
    if (!pView || !slots.Has(6)) {
      return kAUBindingErr_BadArgument;
    }
    // May be null when the unit is absent or is not an IPluginAU.
    pView->mPlug = FindPlug(slots.Pointer<AudioUnit>(1));
    // There is no legacy editor: whatever the plug-in, no control is made.
    if (auto* pOutControl = slots.Pointer<void**>(6)) {
      *pOutControl = nullptr;
    }
    return noErr;
  }
  case kComponentCloseSelect:
    if (!pView) {
      return kAUBindingErr_BadArgument;
    }
    // Frees the record allocated at open; the edited unit is not touched.
    delete pView;
    return noErr;
  default:
    // Every other view selector is refused as unsupported.
    return badComponentSelector;
  }
}
