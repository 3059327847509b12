// The JPEG layer on the Windows Imaging Component, for the Win32 build: no decoder DLL of our
// own, only the system's codecs.
//
// readJpegSize opens the file with WIC's decoder, insists on a JPEG container and sets up a
// format converter to 32bppBGRA, which also turns grayscale into colour; readJpegImage copies
// the image out one row at a time and packs each pixel's blue, green, red, alpha into red,
// green, blue. 32bppBGRA is the hub format that every WIC converter reaches from every source;
// Wine's, for one, reaches neither 24bppRGB nor 24bppBGR from grayscale. CMYK images fail at
// the size read, as in the libjpeg-turbo backend, so both platforms show the same texture for
// the same file.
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

// Opens the first frame of a JPEG file and returns a converter to 32bppBGRA over it.
IWICFormatConverter* openAsRgb(IWICImagingFactory* factory, const wchar_t* fileName) {
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICFormatConverter* converter = nullptr;
    GUID container = {};
    WICPixelFormatGUID format = {};
    bool ok =
        SUCCEEDED(factory->CreateDecoderFromFilename(fileName, NULL, GENERIC_READ,
                                                     WICDecodeMetadataCacheOnDemand, &decoder)) &&
        SUCCEEDED(decoder->GetContainerFormat(&container)) &&
        IsEqualGUID(container, GUID_ContainerFormatJpeg) &&
        SUCCEEDED(decoder->GetFrame(0, &frame)) && SUCCEEDED(frame->GetPixelFormat(&format)) &&
        !isCmyk(format) && SUCCEEDED(factory->CreateFormatConverter(&converter));
    ok = ok && SUCCEEDED(converter->Initialize(frame, GUID_WICPixelFormat32bppBGRA,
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
    // The caller's buffer size, width x height x 3, must fit an int.
    const unsigned long long bytes = 3ULL * frameWidth * frameHeight;
    if (frameWidth == 0 || frameHeight == 0 || bytes > INT_MAX) {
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
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 4);
    const UINT rowBytes = static_cast<UINT>(row.size());
    unsigned char* out = pixels;
    for (int y = 0; y < height; ++y) {
        const WICRect rect = {0, y, width, 1};
        if (FAILED(decoder->converter->CopyPixels(&rect, rowBytes, rowBytes, row.data()))) {
            return false;
        }
        for (std::size_t x = 0; x < row.size(); x += 4) {
            *out++ = row[x + 2];
            *out++ = row[x + 1];
            *out++ = row[x];
        }
    }
    return true;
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
