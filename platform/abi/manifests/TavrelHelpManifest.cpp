// Every function and variable that TavrelHelp.h declares for linking. The
// network object's operations are reached through its table only.
#include "TavrelHelp.h"

#include "ManifestSupport.h"

namespace {
CRuvoBuff* buffer;
}  // namespace

SDK_ENTRY { new (SdkManifestPlace(), sdk_manifest_storage) CRuvoBuff; }
SDK_ENTRY { buffer->~CRuvoBuff(); }
SDK_ENTRY { buffer->SetValue(nullptr, 0); }
SDK_ENTRY { buffer->GetBuff(); }
SDK_ENTRY { buffer->GetLen(); }
SDK_DATA_ENTRY { return gm_RuvoNTHelp; }
