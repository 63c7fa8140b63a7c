#pragma once
// Whether the combo display has been told where the pointer is (the
// application sets the query when it starts): without it a combo is never
// brushed away by the pointer.

bool ComboPointerQuerySet();
