// What a source inherits from the host: operations a source does not override
// do nothing, and the queries answer "no such value". Slots 2 and 27 have no
// body here: each source gives its own.
#include "OBSApi.h"

ImageSource::ImageSource() = default;
ImageSource::~ImageSource() = default;

void ImageSource::Preprocess() {}
void ImageSource::ReloadSettings() {}
void ImageSource::BeginScene() {}
void ImageSource::EndScene() {}
void ImageSource::GlobalSourceLeaveScene() {}
void ImageSource::GlobalSourceEnterScene() {}

void ImageSource::SetFloat(CTSTR, float) {}
void ImageSource::SetInt(CTSTR, int) {}
void ImageSource::SetString(CTSTR, CTSTR) {}
void ImageSource::SetVector(CTSTR, const Vect&) {}
void ImageSource::SetVector2(CTSTR, const Vect2&) {}
void ImageSource::SetVector4(CTSTR, const Vect4&) {}
void ImageSource::SetMatrix(CTSTR, const Matrix&) {}

bool ImageSource::GetFloat(CTSTR, float&) const { return false; }
bool ImageSource::GetInt(CTSTR, int&) const { return false; }
bool ImageSource::GetString(CTSTR, CTSTR&) const { return false; }
bool ImageSource::GetVector(CTSTR, Vect&) const { return false; }
bool ImageSource::GetVector2(CTSTR, Vect2&) const { return false; }
bool ImageSource::GetVector4(CTSTR, Vect4&) const { return false; }
bool ImageSource::GetMatrix(CTSTR, Matrix&) const { return false; }

Texture* ImageSource::GetSourceImg() { return nullptr; }
void ImageSource::StopCaputer() {}
void ImageSource::StartCaputer() {}
