#pragma once

#include <cstddef>

// The registry of allowed renames in serialized data, kept from engine start to shutdown: type
// names a stored field may have had (stored → current; one stored name may map to several
// current ones) and old field names per class and current field name. Entries point at static
// texts, which must outlive the registry. Written during class registration and by the
// persistent manager's construction, on the main thread; emptied when the persistent manager is
// destroyed.

void RegisterAllowedTypeNameConversion(const char* storedTypeName, const char* currentTypeName);
void RegisterFieldNameConversion(const char* className, const char* oldFieldName, const char* currentFieldName);
void ClearConversionRegistries();

// Whether the pair was registered.
bool IsAllowedTypeNameConversion(const char* storedTypeName, const char* currentTypeName);
// How many pairs are registered.
size_t GetAllowedTypeNameConversionCount();
// The old names registered for the class's current field, in byte-wise order, or none: fills up
// to `capacity` entries of `names` and returns how many are registered.
size_t GetFieldNameConversions(const char* className, const char* currentFieldName, const char** names,
                               size_t capacity);
