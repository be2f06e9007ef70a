// Compiles the test programs' shared precompiled header (tests/CMakeLists.txt); holds no code.
#include "support/precompiled.h"
