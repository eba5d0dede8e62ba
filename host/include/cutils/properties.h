// System properties. The host keeps them in the process; they start from the file
// system/build.prop under the device root (lines key=value), and tests may set them.
// "vexlo.device.root" holds the folder that stands for the device's "/" (unset on a device).
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

#define PROPERTY_KEY_MAX 32
#define PROPERTY_VALUE_MAX 4096  // longer than on a device, so that folder paths fit

// Copies the value (or default_value when unset) into value; returns its length.
int property_get(const char* key, char* value, const char* default_value);
int property_set(const char* key, const char* value);

#ifdef __cplusplus
}
#endif
