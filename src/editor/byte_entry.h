// SPDX-License-Identifier: MIT
#pragma once
#include "core/editor.h"

namespace quor {

// Typed characters into the byte under the cursor, by edit mode. A key read ahead
// and not used is left in LastKey with KeyPending set.
void ByteEntry(Editor& ed);

// F3: drops every change on the page after asking.
void UndoPage(Editor& ed);
// F4: the byte under the cursor as it was loaded.
void UndoCursor(Editor& ed);
// F9: the value typed last, again.
void CopyPreviousInput(Editor& ed);

}  // namespace quor
