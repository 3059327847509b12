// The JPEG layer on the Windows Imaging Component, for the Win32 build: no decoder DLL of our
// own, only the system's codecs.
//
// readJpegSize opens the file with WIC's decoder, insists on a JPEG container and sets up a
// converter to 24bppRGB (bytes red, green, blue; WIC's BGR format is the other order), which
// also turns grayscale into RGB. CMYK images fail at the size read, as in the libjpeg-turbo
// backend, so both platforms show the same texture for the same file.
#include "textures/jpeg_decoder.h"

#include <windows.h>

#include <wincodec.h>

#include <climits>
#include <vector>

struct JpegDecoder {
    // CoInitializeEx succeeded (also when COM was already up) and needs its CoUninitialize.
    bool comInitialised = false;
    IWICImagingFactory* factory = nullptr;
    IWICFormatConverter* converter = nullptr;
    int width = 0;
    int height = 0;
};

namespace {

template <typename Interface> void releaseInterface(Interface*& pointer) {
    if (pointer != nullptr) {
        pointer->Release();
        pointer = nullptr;
    }
}

// The program's file names are ANSI strings; WIC takes wide ones.
bool widenFileName(const char* fileName, std::vector<wchar_t>& wide) {
    const int length = MultiByteToWideChar(CP_ACP, 0, fileName, -1, NULL, 0);
    if (length <= 0) {
        return false;
    }
    wide.resize(static_cast<std::size_t>(length));
    return MultiByteToWideChar(CP_ACP, 0, fileName, -1, wide.data(), length) == length;
}

bool isCmyk(const WICPixelFormatGUID& format) {
    return IsEqualGUID(format, GUID_WICPixelFormat32bppCMYK) ||
           IsEqualGUID(format, GUID_WICPixelFormat64bppCMYK);
}

// Opens the first frame of a JPEG file and returns a converter to 24bppRGB over it.
IWICFormatConverter* openAsRgb(IWICImagingFactory* factory, const wchar_t* fileName) {
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICFormatConverter* converter = nullptr;
    GUID container = {};
    WICPixelFormatGUID format = {};
    bool ok = SUCCEEDED(factory->CreateDecoderFromFilename(
                  fileName, NULL, GENERIC_READ, WICDecodeMetadataCacheOnDemand, &decoder)) &&
              SUCCEEDED(decoder->GetContainerFormat(&container)) &&
              IsEqualGUID(container, GUID_ContainerFormatJpeg) &&
              SUCCEEDED(decoder->GetFrame(0, &frame)) &&
              SUCCEEDED(frame->GetPixelFormat(&format)) && !isCmyk(format) &&
              SUCCEEDED(factory->CreateFormatConverter(&converter));
    ok = ok && SUCCEEDED(converter->Initialize(frame, GUID_WICPixelFormat24bppRGB,
                                               WICBitmapDitherTypeNone, NULL, 0.0,
                                               WICBitmapPaletteTypeCustom));
    if (!ok) {
        releaseInterface(converter);
    }
    // The converter holds its own reference to the frame, and the frame to the decoder.
    releaseInterface(frame);
    releaseInterface(decoder);
    return converter;
}

} // namespace

JpegDecoder* prepareJpegDecoder() {
    auto* decoder = new JpegDecoder;
    // A thread that already runs COM in another apartment mode can still create the factory.
    const HRESULT result = CoInitializeEx(NULL, COINIT_APARTMENTTHREADED);
    decoder->comInitialised = SUCCEEDED(result);
    if (FAILED(result) && result != RPC_E_CHANGED_MODE) {
        releaseJpegDecoder(decoder);
        return nullptr;
    }
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, NULL, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory,
                                reinterpret_cast<void**>(&decoder->factory)))) {
        releaseJpegDecoder(decoder);
        return nullptr;
    }
    return decoder;
}

bool readJpegSize(JpegDecoder* decoder, const char* fileName, int* width, int* height) {
    releaseInterface(decoder->converter);
    std::vector<wchar_t> wideName;
    if (!widenFileName(fileName, wideName)) {
        return false;
    }
    decoder->converter = openAsRgb(decoder->factory, wideName.data());
    UINT frameWidth = 0;
    UINT frameHeight = 0;
    if (decoder->converter == nullptr ||
        FAILED(decoder->converter->GetSize(&frameWidth, &frameHeight))) {
        return false;
    }
    // CopyPixels takes the whole buffer's size as a UINT.
    const unsigned long long bytes = 3ULL * frameWidth * frameHeight;
    if (frameWidth == 0 || frameHeight == 0 || bytes > UINT_MAX) {
        releaseInterface(decoder->converter);
        return false;
    }
    decoder->width = static_cast<int>(frameWidth);
    decoder->height = static_cast<int>(frameHeight);
    *width = decoder->width;
    *height = decoder->height;
    return true;
}

bool readJpegImage(JpegDecoder* decoder, unsigned char* pixels, int width, int height) {
    if (decoder->converter == nullptr || width != decoder->width || height != decoder->height) {
        return false;
    }
    const UINT stride = static_cast<UINT>(width) * 3;
    return SUCCEEDED(decoder->converter->CopyPixels(NULL, stride, stride * static_cast<UINT>(height),
                                                    pixels));
}

void releaseJpegDecoder(JpegDecoder* decoder) {
    if (decoder == nullptr) {
        return;
    }
    releaseInterface(decoder->converter);
    releaseInterface(decoder->factory);
    if (decoder->comInitialised) {
        CoUninitialize();
    }
    delete decoder;
}
