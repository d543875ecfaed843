/*
 * Passes the bytes through a chain of WIC objects (stream, decoder, first frame, converter) and
 * copies the converted pixels into a Picture. Each WIC call goes through Check, so the first
 * failure throws and the ComPtr owners release what was already made. A resource takes the same
 * path once its bytes are found.
 */
#include "win/wic_picture.h"

#include <wincodec.h>

#include <string>

#include "win/error.h"
#include "win/module.h"
#include "win/unique.h"
#include "win/wow64_redirection.h"

namespace zandor::win {

namespace {

void Check(HRESULT hr, const char* step) { ThrowIfFailed(hr, std::string("picture: ") + step); }

}  // namespace

Picture DecodePicture(const void* bytes, std::size_t size) {
  // Checked before the cast to DWORD below, which would cut a larger size short.
  if (size > MAXDWORD) throw Win32Error("picture: too large", ERROR_INVALID_DATA);
  ExpectRedirectionOn("CoCreateInstance(WICImagingFactory)");
  ComPtr<IWICImagingFactory> factory;
  Check(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                           factory.put_void()),
        "creating the imaging factory");
  // The stream reads the caller's memory without copying it, so the bytes must stay valid until
  // CopyPixels is done.
  ComPtr<IWICStream> stream;
  Check(factory->CreateStream(stream.put()), "creating a stream");
  // WIC only reads the memory; the cast is its signature's, not a write.
  Check(stream->InitializeFromMemory(static_cast<BYTE*>(const_cast<void*>(bytes)), static_cast<DWORD>(size)),
        "reading the bytes");
  ComPtr<IWICBitmapDecoder> decoder;
  Check(factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.put()),
        "not a picture format that can be read");
  ComPtr<IWICBitmapFrameDecode> frame;
  Check(decoder->GetFrame(0, frame.put()), "reading the first frame");
  ComPtr<IWICFormatConverter> converter;
  Check(factory->CreateFormatConverter(converter.put()), "creating a converter");
  Check(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                              WICBitmapPaletteTypeCustom),
        "converting to 32-bit colour with alpha");
  UINT width = 0;
  UINT height = 0;
  Check(converter->GetSize(&width, &height), "reading the size");
  // The upper limit keeps the sizes below within a UINT: 32767 * 32767 * 4 = 4294705156 bytes
  // still fit.
  if (width == 0 || height == 0 || width > 32767 || height > 32767)
    throw Win32Error("picture: unusable size", ERROR_INVALID_DATA);

  Picture picture = Picture::Blank(static_cast<int>(width), static_cast<int>(height));
  // A null rectangle means the whole picture; rows are width * 4 bytes apart, without padding.
  Check(converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(picture.rgba.size()), picture.rgba.data()),
        "copying the pixels");
  // WIC delivered blue first: the bytes 10 20 30 FF become 30 20 10 FF, green and alpha staying in
  // place.
  for (std::size_t i = 0; i < picture.rgba.size(); i += 4) std::swap(picture.rgba[i], picture.rgba[i + 2]);
  return picture;
}

Picture LoadPictureResource(HMODULE module, const char* name) {
  const ResourceBytes bytes = LoadRcData(module, name);
  return DecodePicture(bytes.data, bytes.size);
}

}  // namespace zandor::win
