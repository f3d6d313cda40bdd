#pragma once

class Object;

// The built-in skin table: entry 0 is the built-in resource "GameSkin/GameSkin.guiskin" (a script
// object), filled on first use; entries 1 and 2 stay empty. Indices outside 0..2 give null.
Object* GetBuiltinSkinObject(int index);
Object* GetDefaultSkinObject();
