// Pictures written by the Windows Imaging Component's PNG encoder, read back
// by its decoder: every pixel as given, in rows that are not a whole number
// of 4-byte words.
#include "platform/png_encoding.h"

#include <gtest/gtest.h>
#include <objbase.h>
#include <wincodec.h>
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace kestrel {
namespace {

// Releases the held COM interface when it goes out of scope; locals are released in reverse order
// of declaration, so the converted source goes before the frame, decoder, stream and factory.
template <typename Interface>
struct Held {
  Interface* pointer = nullptr;
  ~Held() {
    if (pointer != nullptr) pointer->Release();
  }
  Interface* operator->() const { return pointer; }
};

// The picture in `png` as rows of red, green and blue, or nothing.
std::optional<std::string> DecodeRgb(const std::string& png, UINT& width, UINT& height) {
  Held<IWICImagingFactory> factory;
  Held<IStream> stream;
  Held<IWICBitmapDecoder> decoder;
  Held<IWICBitmapFrameDecode> frame;
  Held<IWICBitmapSource> converted;
  // The PNG bytes go into a memory stream that frees its memory on release. The stream is then
  // sought back to its start, because writing leaves the position at the end.
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IWICImagingFactory,
                              reinterpret_cast<void**>(&factory.pointer))) ||
      FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream.pointer)) ||
      FAILED(stream->Write(png.data(), static_cast<ULONG>(png.size()), nullptr))) {
    return std::nullopt;
  }
  LARGE_INTEGER start{};
  if (FAILED(stream->Seek(start, STREAM_SEEK_SET, nullptr)) ||
      FAILED(factory->CreateDecoderFromStream(stream.pointer, nullptr,
                                              WICDecodeMetadataCacheOnDemand, &decoder.pointer)) ||
      FAILED(decoder->GetFrame(0, &frame.pointer)) ||
      FAILED(
          WICConvertBitmapSource(GUID_WICPixelFormat24bppBGR, frame.pointer, &converted.pointer)) ||
      FAILED(converted->GetSize(&width, &height))) {
    return std::nullopt;
  }
  // The frame is converted to 24-bit BGR so that any PNG format reads as three bytes a pixel; the
  // stride of width*3 packs the rows with no padding, which is 21 bytes for a width of 7.
  std::vector<BYTE> bgr(static_cast<size_t>(width) * height * 3);
  if (FAILED(
          converted->CopyPixels(nullptr, width * 3, static_cast<UINT>(bgr.size()), bgr.data()))) {
    return std::nullopt;
  }
  std::string rgb(bgr.size(), '\0');
  // Swaps the first and third byte of each pixel to turn BGR into RGB.
  for (size_t at = 0; at + 2 < bgr.size(); at += 3) {
    rgb[at] = static_cast<char>(bgr[at + 2]);
    rgb[at + 1] = static_cast<char>(bgr[at + 1]);
    rgb[at + 2] = static_cast<char>(bgr[at]);
  }
  return rgb;
}

TEST(WicPngTest, EveryPixelReadsBackAsGiven) {
  // COM must be initialized before DecodeRgb can create the imaging factory.
  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
  constexpr int kWidth = 7;
  constexpr int kHeight = 5;
  std::string rgb;
  // The 35 pixels get bytes i*37+11, so neighbouring channels differ and a swapped or shifted
  // channel shows.
  for (int i = 0; i < kWidth * kHeight * 3; ++i) rgb.push_back(static_cast<char>(i * 37 + 11));
  const std::optional<std::string> png = EncodePng(kWidth, kHeight, rgb);
  ASSERT_TRUE(png.has_value());
  // The eight-byte PNG signature.
  EXPECT_EQ(png->substr(0, 8), std::string("\x89PNG\r\n\x1A\n", 8));
  UINT width = 0;
  UINT height = 0;
  const std::optional<std::string> decoded = DecodeRgb(*png, width, height);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(width, static_cast<UINT>(kWidth));
  EXPECT_EQ(height, static_cast<UINT>(kHeight));
  EXPECT_EQ(*decoded, rgb);
  // Pixels that do not fill the picture are refused.
  EXPECT_FALSE(EncodePng(kWidth, kHeight, rgb.substr(3)).has_value());
  CoUninitialize();
}

}  // namespace
}  // namespace kestrel
