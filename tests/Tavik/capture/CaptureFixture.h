#pragma once
// A fresh device with a key window on the default profile whose root is a plain controller,
// the manual clock, and the printed lines. Time moves only through advance().
#include <support/KeyWindowDevice.h>

using CaptureFixture = KeyWindowDevice<>;
