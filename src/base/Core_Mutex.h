// Core_Mutex: the recursive mutex that guards a plug-in instance.
//
// Recursive because the framework's operations nest: an editor change locks
// it in SetParameterFromGUI and again in the effect's OnParamChange, and a
// render holds it while the effect processes. Core_MutexLock holds it for a
// scope and releases it on every path.
#pragma once

#include <mutex>

class Core_Mutex {
public:
  Core_Mutex() = default;
  Core_Mutex(const Core_Mutex&) = delete;
  Core_Mutex& operator=(const Core_Mutex&) = delete;

  void Enter() { mMutex.lock(); }
  void Leave() { mMutex.unlock(); }

  // Standard lockable interface, so std::scoped_lock works too.
  void lock() { mMutex.lock(); }
  void unlock() { mMutex.unlock(); }
  bool try_lock() { return mMutex.try_lock(); }

private:
  std::recursive_mutex mMutex;
};

class Core_MutexLock {
public:
  explicit Core_MutexLock(Core_Mutex& mutex) : mMutex(mutex) { mMutex.Enter(); }
  ~Core_MutexLock() { mMutex.Leave(); }
  Core_MutexLock(const Core_MutexLock&) = delete;
  Core_MutexLock& operator=(const Core_MutexLock&) = delete;

private:
  Core_Mutex& mMutex;
};
