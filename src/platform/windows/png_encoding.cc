/*
 * Turns a width-by-height buffer of red, green, blue bytes into the bytes of a PNG file through
 * the Windows Imaging Component. EncodePng checks the buffer's size and holds COM for the thread
 * while Encode runs. Encode builds the factory, an in-memory stream, a PNG encoder and one frame
 * in that order, and gives nothing at the first step that fails. Each Held releases its interface
 * as Encode returns, in the reverse order of creation.
 */
#include "platform/png_encoding.h"

#include <objbase.h>
#include <wincodec.h>
#include <windows.h>

#include <vector>

namespace kestrel {
namespace {

// A COM interface pointer, released when it goes.
template <typename Interface>
class Held {
 public:
  Held() = default;
  ~Held() {
    if (pointer_ != nullptr) pointer_->Release();
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  Interface* operator->() const { return pointer_; }
  Interface* get() const { return pointer_; }
  // Hands the creating call the slot to fill; it is used on an empty Held, since a pointer already
  // there would be overwritten without a Release.
  Interface** out() { return &pointer_; }

 private:
  Interface* pointer_ = nullptr;
};

// COM for the calling thread, for as long as it lives; a thread that has it
// already in another mode is left as it is.
class ComForThread {
 public:
  ComForThread() : result_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
  // Only a successful CoInitializeEx (S_OK, or S_FALSE when already set up in the same mode) is
  // balanced here; RPC_E_CHANGED_MODE leaves the thread's COM untouched.
  ~ComForThread() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ComForThread(const ComForThread&) = delete;
  ComForThread& operator=(const ComForThread&) = delete;
  bool usable() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }

 private:
  HRESULT result_;
};

// The encoder wants blue, green, red.
std::vector<BYTE> BlueGreenRed(std::string_view rgb) {
  std::vector<BYTE> pixels(rgb.size());
  // The bound stops at the last whole triple, and EncodePng has already checked that the size is a
  // multiple of 3; for example bytes 10 20 30 become 30 20 10.
  for (size_t at = 0; at + 2 < rgb.size(); at += 3) {
    pixels[at] = static_cast<BYTE>(rgb[at + 2]);
    pixels[at + 1] = static_cast<BYTE>(rgb[at + 1]);
    pixels[at + 2] = static_cast<BYTE>(rgb[at]);
  }
  return pixels;
}

std::optional<std::string> Encode(int width, int height, std::string_view rgb) {
  Held<IWICImagingFactory> factory;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IWICImagingFactory, reinterpret_cast<void**>(factory.out())))) {
    return std::nullopt;
  }
  Held<IStream> stream;
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.out()))) return std::nullopt;
  Held<IWICBitmapEncoder> encoder;
  if (FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.out())) ||
      FAILED(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache))) {
    return std::nullopt;
  }
  Held<IWICBitmapFrameEncode> frame;
  Held<IPropertyBag2> properties;
  if (FAILED(encoder->CreateNewFrame(frame.out(), properties.out())) ||
      FAILED(frame->Initialize(properties.get())) ||
      FAILED(frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height)))) {
    return std::nullopt;
  }
  // SetPixelFormat may change the format to the nearest one the encoder takes; anything but 24-bit
  // BGR would not match the bytes written, so it is refused.
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  if (FAILED(frame->SetPixelFormat(&format)) || !IsEqualGUID(format, GUID_WICPixelFormat24bppBGR)) {
    return std::nullopt;
  }
  std::vector<BYTE> pixels = BlueGreenRed(rgb);
  // Rows are width*3 bytes with no padding, which matches the packed input: a 2-pixel-wide image
  // has 6-byte rows. The frame is committed before the encoder, which then finishes the PNG in the
  // stream.
  if (FAILED(frame->WritePixels(static_cast<UINT>(height), static_cast<UINT>(width) * 3,
                                static_cast<UINT>(pixels.size()), pixels.data())) ||
      FAILED(frame->Commit()) || FAILED(encoder->Commit())) {
    return std::nullopt;
  }
  STATSTG status{};
  LARGE_INTEGER start{};
  // After encoding, the stream stands at its end: Stat gives the size, and Seek goes back to the
  // start so the Read below takes every byte.
  if (FAILED(stream->Stat(&status, STATFLAG_NONAME)) ||
      FAILED(stream->Seek(start, STREAM_SEEK_SET, nullptr))) {
    return std::nullopt;
  }
  std::string png(static_cast<size_t>(status.cbSize.QuadPart), '\0');
  ULONG read = 0;
  if (FAILED(stream->Read(png.data(), static_cast<ULONG>(png.size()), &read)) ||
      read != png.size()) {
    return std::nullopt;
  }
  return png;
}

}  // namespace

std::optional<std::string> EncodePng(int width, int height, std::string_view rgb) {
  if (width <= 0 || height <= 0 ||
      rgb.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 3) {
    return std::nullopt;
  }
  // COM stays up for the whole Encode call, and every Held in Encode is released before this
  // object's destructor runs CoUninitialize.
  const ComForThread com;
  if (!com.usable()) return std::nullopt;
  return Encode(width, height, rgb);
}

}  // namespace kestrel
