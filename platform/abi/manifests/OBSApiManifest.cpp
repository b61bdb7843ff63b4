// Every function and variable that OBSApi.h declares for linking.
#include "OBSApi.h"

#include "ManifestSupport.h"

namespace {

XElement* element;
XConfig* config;
ImageSource* source;
GraphicsSystem* graphics;
Vect2 vect2;
Vect vect;
Vect4 vect4;
Matrix matrix;
float floatValue;
int intValue;
CTSTR text;

// Reaches the destructors that are protected under GCC.
template <class Interface>
struct DestructorAccess : Interface {
    static SDK_ALWAYS_INLINE void Destroy(DestructorAccess* object) { object->Interface::~Interface(); }
};

// A source as a plug-in derives it: reaches the base's constructor.
struct ConcreteSource final : ImageSource {
    SDK_ALWAYS_INLINE ConcreteSource() {}
    SDK_DELETING_DESTRUCTOR(ConcreteSource)
    void Tick(float) override {}
    void Draw(const Vect2&, const Vect2&) override {}
    bool IsCaptureWindowSource() const override { return false; }
#if SDK_ABI_MSVC
    Vect2 GetSourceSize() const override { return Vect2(); }
#else
    Vect2* GetSourceSize(Vect2* size) const override { return size; }
#endif
};

}  // namespace

SDK_ENTRY { element->GetName(); }
SDK_ENTRY { element->GetParent(); }
SDK_ENTRY { element->GetElement(nullptr); }
SDK_ENTRY { element->CreateElement(nullptr); }
SDK_ENTRY { element->NumElements(); }
SDK_ENTRY { element->GetElementByID(0); }
SDK_ENTRY { element->RemoveElement(nullptr); }
SDK_ENTRY { element->HasItem(nullptr); }
SDK_ENTRY { element->GetInt(nullptr, 0); }
SDK_ENTRY { element->GetFloat(nullptr, 0.0f); }
SDK_ENTRY { element->GetString(nullptr, nullptr); }
SDK_ENTRY { element->SetInt(nullptr, 0); }
SDK_ENTRY { element->SetFloat(nullptr, 0.0f); }
SDK_ENTRY { element->SetString(nullptr, nullptr); }
SDK_ENTRY { element->RemoveItem(nullptr); }

SDK_ENTRY { new (SdkManifestPlace(), sdk_manifest_storage) XConfig; }
SDK_ENTRY { config->~XConfig(); }
SDK_ENTRY { config->Open(nullptr); }
SDK_ENTRY { config->Save(); }
SDK_ENTRY { config->SaveAs(nullptr); }
SDK_ENTRY { config->Close(); }
SDK_ENTRY { config->GetRootElement(); }

SDK_ENTRY { DestructorAccess<Alloc>::Destroy(nullptr); }
SDK_ENTRY { DestructorAccess<Texture>::Destroy(nullptr); }
SDK_ENTRY { DestructorAccess<GraphicsSystem>::Destroy(nullptr); }
SDK_ENTRY { DestructorAccess<APIInterface>::Destroy(nullptr); }
SDK_ENTRY { DestructorAccess<ImageSource>::Destroy(nullptr); }

SDK_ENTRY { graphics->GraphicsSystem::ReservedSlot7(); }
SDK_ENTRY { graphics->GraphicsSystem::ReservedSlot8(); }
SDK_ENTRY { graphics->GraphicsSystem::ReservedSlot9(); }
SDK_ENTRY { graphics->GraphicsSystem::ReservedSlot10(); }
SDK_ENTRY { graphics->GraphicsSystem::ReservedSlot11(); }
SDK_ENTRY { graphics->GraphicsSystem::ReservedSlot12(); }
SDK_ENTRY { graphics->GraphicsSystem::ReservedSlot13(); }
SDK_ENTRY { graphics->GraphicsSystem::ReservedSlot14(); }
SDK_ENTRY { graphics->GraphicsSystem::ReservedSlot15(); }
SDK_ENTRY { graphics->GraphicsSystem::ReservedSlot16(); }
SDK_ENTRY { graphics->GraphicsSystem::ReservedSlot17(); }
SDK_ENTRY { graphics->GraphicsSystem::ReservedSlot18(); }
SDK_ENTRY { graphics->GraphicsSystem::ReservedSlot19(); }
SDK_ENTRY { graphics->GraphicsSystem::ReservedSlot21(); }
SDK_ENTRY { graphics->GraphicsSystem::ReservedSlot22(); }
SDK_ENTRY { graphics->GraphicsSystem::ReservedSlot23(); }
SDK_ENTRY { graphics->GraphicsSystem::ReservedSlot24(); }
SDK_ENTRY { graphics->GraphicsSystem::ReservedSlot25(); }
SDK_ENTRY { graphics->GraphicsSystem::ReservedSlot26(); }
SDK_ENTRY { graphics->GraphicsSystem::ReservedSlot27(); }
SDK_ENTRY { graphics->GraphicsSystem::ReservedSlot28(); }
SDK_ENTRY { graphics->GraphicsSystem::ReservedSlot29(); }
SDK_ENTRY { graphics->GraphicsSystem::ReservedSlot30(); }

SDK_ENTRY { new (SdkManifestPlace(), sdk_manifest_storage) ConcreteSource; }
SDK_ENTRY { source->ImageSource::Preprocess(); }
SDK_ENTRY { source->ImageSource::ReloadSettings(); }
SDK_ENTRY { source->ImageSource::BeginScene(); }
SDK_ENTRY { source->ImageSource::EndScene(); }
SDK_ENTRY { source->ImageSource::GlobalSourceLeaveScene(); }
SDK_ENTRY { source->ImageSource::GlobalSourceEnterScene(); }
SDK_ENTRY { source->ImageSource::SetFloat(nullptr, 0.0f); }
SDK_ENTRY { source->ImageSource::SetInt(nullptr, 0); }
SDK_ENTRY { source->ImageSource::SetString(nullptr, nullptr); }
SDK_ENTRY { source->ImageSource::SetVector(nullptr, vect); }
SDK_ENTRY { source->ImageSource::SetVector2(nullptr, vect2); }
SDK_ENTRY { source->ImageSource::SetVector4(nullptr, vect4); }
SDK_ENTRY { source->ImageSource::SetMatrix(nullptr, matrix); }
SDK_ENTRY { source->ImageSource::GetFloat(nullptr, floatValue); }
SDK_ENTRY { source->ImageSource::GetInt(nullptr, intValue); }
SDK_ENTRY { source->ImageSource::GetString(nullptr, text); }
SDK_ENTRY { source->ImageSource::GetVector(nullptr, vect); }
SDK_ENTRY { source->ImageSource::GetVector2(nullptr, vect2); }
SDK_ENTRY { source->ImageSource::GetVector4(nullptr, vect4); }
SDK_ENTRY { source->ImageSource::GetMatrix(nullptr, matrix); }
SDK_ENTRY { source->ImageSource::GetSourceImg(); }
SDK_ENTRY { source->ImageSource::StopCaputer(); }
SDK_ENTRY { source->ImageSource::StartCaputer(); }

SDK_DATA_ENTRY { return API; }
SDK_DATA_ENTRY { return GS; }
SDK_DATA_ENTRY { return MainAllocator; }

SDK_ENTRY { Log(nullptr); }
SDK_ENTRY { OBSMessageBox(nullptr, nullptr, nullptr, 0); }
SDK_ENTRY { OSCreateThread(nullptr, nullptr); }
SDK_ENTRY { OSTerminateThread(nullptr, 0); }
SDK_ENTRY { OSCreateMutex(); }
SDK_ENTRY { OSEnterMutex(nullptr); }
SDK_ENTRY { OSTryEnterMutex(nullptr); }
SDK_ENTRY { OSLeaveMutex(nullptr); }
SDK_ENTRY { OSCloseMutex(nullptr); }
SDK_ENTRY { OBSEX_GetRuvoPushing(); }
SDK_ENTRY { OBSEX_GetStreamPlatform(); }
SDK_ENTRY { OBSEX_GetOutputSize(vect2); }
SDK_ENTRY { OBSEX_GetOutputScale(); }
