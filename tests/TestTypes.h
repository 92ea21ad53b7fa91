#pragma once
// A test's own component types register when its program starts: a test program is one
// file list linked whole, with no library whose objects could be left out.
#include "engine/data/Describe.h"

#define CW_TEST_COMPONENT(T) \
  [[maybe_unused]] static const bool cwTestType_##T = ::cw::RegisterType<T>(::cw::Registry::Global(), #T)
