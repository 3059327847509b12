#include "tools/capture/video_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::string averror(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// A rate as a person writes it: "30", "29.97", "33.33".
std::string rateText(double rate) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", rate);
    std::string s = text;
    while (s.back() == '0') {
        s.pop_back();
    }
    if (s.back() == '.') {
        s.pop_back();
    }
    return s;
}

struct Kind {
    const char* muxer;   // FFmpeg's name of the container
    const char* encoder; // and of the encoder
    const char* label;   // for messages and the closing line
};

Kind kindOf(CaptureFormat format) {
    switch (format) {
    case CaptureFormat::Webm:
        return {"webm", "libvpx-vp9", "VP9"};
    case CaptureFormat::Gif:
        return {"gif", "gif", "GIF"};
    default:
        return {"mp4", "libx264", "H.264"};
    }
}

// How the file counts time: one frame is `step` units of the time base.
struct Timing {
    AVRational timeBase;
    AVRational frameRate;
    std::int64_t step;
    std::string note; // why the rate written is not the one asked, when it is not
};

Timing timingOf(const VideoSettings& settings) {
    const long counts = settings.rateCounts;
    const long scale = settings.rateScale;
    if (settings.format != CaptureFormat::Gif) {
        // One frame is rateScale / rateCounts s, exactly.
        return {{static_cast<int>(scale), static_cast<int>(counts)},
                {static_cast<int>(counts), static_cast<int>(scale)},
                1,
                {}};
    }
    // A .gif counts in hundredths, so a frame lasts the whole number of them nearest the rate
    // asked; browsers play a delay under two hundredths as a tenth of a second.
    const long hundredths = 100 * scale;
    const long delay = std::max(2L, (hundredths + counts / 2) / counts);
    Timing timing{{1, 100}, {100, static_cast<int>(delay)}, delay, {}};
    if (delay * counts != hundredths) {
        timing.note = "a .gif counts time in hundredths of a second: it will play at " +
                      rateText(100.0 / static_cast<double>(delay)) + " frames a second (" +
                      std::to_string(delay) + " hundredths each), not " +
                      rateText(static_cast<double>(counts) / static_cast<double>(scale));
    }
    return timing;
}

// The encoder's own options for the two formats that take --quality; a .gif's picture is set by
// its palette filters instead.
void setQuality(AVCodecContext* c, const VideoSettings& settings) {
    if (settings.format == CaptureFormat::Mp4) {
        av_opt_set(c->priv_data, "preset", "medium", 0);
        av_opt_set_int(c->priv_data, "crf", settings.quality, 0);
    } else if (settings.format == CaptureFormat::Webm) {
        // VP9's constant-quality mode: a crf from 0 to 63 and no bit rate. The quality scale
        // is x264's 0 to 51, stretched onto it.
        c->bit_rate = 0;
        av_opt_set_int(c->priv_data, "crf", std::lround(settings.quality * 63.0 / 51.0), 0);
        av_opt_set(c->priv_data, "deadline", "good", 0);
        av_opt_set_int(c->priv_data, "cpu-used", 4, 0);
        av_opt_set_int(c->priv_data, "row-mt", 1, 0);
    }
}

// The temporary file beside the destination, hidden and named for this process.
fs::path partFileFor(const fs::path& target) {
    return target.parent_path() /
           ("." + target.filename().string() + ".part-" + std::to_string(getpid()));
}

} // namespace

bool encoderDisabledForTests(const char* name) {
    const char* list = std::getenv("KESTRUNE_CAPTURE_DISABLE_ENCODERS");
    if (list == nullptr) {
        return false;
    }
    const std::string names = std::string(",") + list + ",";
    return names.find(std::string(",") + name + ",") != std::string::npos;
}

// Everything FFmpeg: the container, the encoder, the colour conversion or the palette graph.
// Opening is a row of steps, each false with a one-line message; then frames go in one by one;
// then the end is flushed through and the trailer written.
struct VideoWriter::Encoder {
    ~Encoder() {
        avfilter_graph_free(&graph);
        sws_freeContext(scaler);
        av_frame_free(&yuv);
        av_frame_free(&filtered);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        if (container != nullptr) {
            avio_closep(&container->pb);
            avformat_free_context(container);
        }
    }

    // What the libraries lack is found first, so that it makes no file at all.
    bool findEncoder(const std::string& path, std::string* error) {
        encoderType = encoderDisabledForTests(kind.encoder)
                          ? nullptr
                          : avcodec_find_encoder_by_name(kind.encoder);
        if (encoderType == nullptr) {
            *error = "cannot make \"" + path + "\": the FFmpeg libraries here have no " +
                     kind.encoder + " encoder for " + kind.label;
            return false;
        }
        return true;
    }

    bool findPaletteFilters(const std::string& path, std::string* error) {
        for (const char* name : {"buffer", "buffersink", "split", "palettegen", "paletteuse"}) {
            if (avfilter_get_by_name(name) == nullptr) {
                *error = "cannot make \"" + path + "\": the FFmpeg libraries here have no " + name +
                         " filter";
                return false;
            }
        }
        return true;
    }

    bool makeContainer(const fs::path& part, std::string* error) {
        const int result =
            avformat_alloc_output_context2(&container, nullptr, kind.muxer, part.c_str());
        if (result < 0 || container == nullptr) {
            *error = std::string("the FFmpeg libraries here cannot write ") + kind.muxer +
                     " files: " + averror(result);
            return false;
        }
        return true;
    }

    // The encoder's context: the picture, its rate and colours, and the quality.
    bool addStream(const VideoSettings& settings, const Timing& timing, std::string* error) {
        codec = avcodec_alloc_context3(encoderType);
        packet = av_packet_alloc();
        if (codec == nullptr || packet == nullptr) {
            *error = "out of memory for the encoder";
            return false;
        }
        stream = avformat_new_stream(container, nullptr);
        if (stream == nullptr) {
            *error = "out of memory for the video stream";
            return false;
        }
        step = timing.step;
        codec->width = settings.width;
        codec->height = settings.height;
        codec->time_base = timing.timeBase;
        codec->framerate = timing.frameRate;
        codec->sample_aspect_ratio = {1, 1};
        if (settings.format == CaptureFormat::Gif) {
            codec->pix_fmt = AV_PIX_FMT_PAL8;
        } else {
            codec->pix_fmt = AV_PIX_FMT_YUV420P;
            codec->color_primaries = AVCOL_PRI_BT709;
            codec->color_trc = AVCOL_TRC_BT709;
            codec->colorspace = AVCOL_SPC_BT709;
            codec->color_range = AVCOL_RANGE_MPEG;
            codec->thread_count =
                static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 16u));
        }
        setQuality(codec, settings);
        if ((container->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
            codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        }
        return true;
    }

    bool openEncoder(std::string* error) {
        const int result = avcodec_open2(codec, encoderType, nullptr);
        if (result < 0) {
            *error =
                std::string("cannot start the ") + kind.encoder + " encoder: " + averror(result);
            return false;
        }
        stream->time_base = codec->time_base;
        stream->avg_frame_rate = codec->framerate;
        avcodec_parameters_from_context(stream->codecpar, codec);
        return true;
    }

    // .gif: split, one branch making the palette from every frame, the other waiting for it.
    bool setUpPalette(const VideoSettings& settings, std::string* error) {
        graph = avfilter_graph_alloc();
        filtered = av_frame_alloc();
        int result =
            graph != nullptr && filtered != nullptr ? makeGraphEnds(settings) : AVERROR(ENOMEM);
        if (result >= 0) {
            result = linkPaletteFilters();
        }
        if (result >= 0) {
            result = avfilter_graph_config(graph, nullptr);
        }
        if (result < 0) {
            *error = "cannot set up the palette filters: " + averror(result);
            return false;
        }
        return true;
    }

    // Where the RGB frames go in and the palette's frames come out.
    int makeGraphEnds(const VideoSettings& settings) {
        const std::string args = "video_size=" + std::to_string(settings.width) + "x" +
                                 std::to_string(settings.height) +
                                 ":pix_fmt=rgb24:time_base=1/100:pixel_aspect=1/1";
        int result = avfilter_graph_create_filter(&source, avfilter_get_by_name("buffer"), "in",
                                                  args.c_str(), nullptr, graph);
        if (result >= 0) {
            result = avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out",
                                                  nullptr, nullptr, graph);
        }
        if (result >= 0) {
            const AVPixelFormat formats[] = {AV_PIX_FMT_PAL8, AV_PIX_FMT_NONE};
            result = av_opt_set_int_list(sink, "pix_fmts", formats, AV_PIX_FMT_NONE,
                                         AV_OPT_SEARCH_CHILDREN);
        }
        return result;
    }

    int linkPaletteFilters() {
        AVFilterInOut* outputs = avfilter_inout_alloc();
        AVFilterInOut* inputs = avfilter_inout_alloc();
        outputs->name = av_strdup("in");
        outputs->filter_ctx = source;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = sink;
        // One palette of 64 colours for the clip, weighted towards what moves, and ordered
        // dithering: its fixed pattern leaves a still pixel the same from frame to frame,
        // where error diffusion would stir the whole picture, and the coarsest pattern
        // (scale 5) packs best. On the README's preview (60 frames at 320x240) this gives
        // 1.8 MB against 2.9 MB for 256 colours with a fine pattern, and looks the same.
        const int result = avfilter_graph_parse_ptr(
            graph,
            "split[a][b];[a]palettegen=max_colors=64:stats_mode=diff[p];"
            "[b][p]paletteuse=dither=bayer:bayer_scale=5:diff_mode=rectangle",
            &inputs, &outputs, nullptr);
        avfilter_inout_free(&inputs);
        avfilter_inout_free(&outputs);
        return result;
    }

    // .mp4 and .webm: RGB to limited-range BT.709 4:2:0.
    bool setUpScaler(const VideoSettings& settings, std::string* error) {
        scaler = sws_getContext(settings.width, settings.height, AV_PIX_FMT_RGB24, settings.width,
                                settings.height, AV_PIX_FMT_YUV420P, SWS_BICUBIC | SWS_ACCURATE_RND,
                                nullptr, nullptr, nullptr);
        yuv = av_frame_alloc();
        if (scaler == nullptr || yuv == nullptr) {
            *error = "cannot set up the colour conversion";
            return false;
        }
        const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
        sws_setColorspaceDetails(scaler, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
        yuv->format = AV_PIX_FMT_YUV420P;
        yuv->width = settings.width;
        yuv->height = settings.height;
        yuv->color_primaries = codec->color_primaries;
        yuv->color_trc = codec->color_trc;
        yuv->colorspace = codec->colorspace;
        yuv->color_range = codec->color_range;
        const int result = av_frame_get_buffer(yuv, 0);
        if (result < 0) {
            *error = "out of memory for a frame: " + averror(result);
            return false;
        }
        return true;
    }

    bool openFile(const fs::path& part, const std::string& path, std::string* error) {
        const int result = avio_open(&container->pb, part.c_str(), AVIO_FLAG_WRITE);
        if (result < 0) {
            *error = "cannot write \"" + path + "\": " + averror(result);
            return false;
        }
        return true;
    }

    bool writeHeader(CaptureFormat format, const std::string& path, std::string* error) {
        AVDictionary* options = nullptr;
        if (format == CaptureFormat::Mp4) {
            // The index at the front, so a browser plays the clip before it has all of it.
            av_dict_set(&options, "movflags", "+faststart", 0);
        }
        const int result = avformat_write_header(container, &options);
        av_dict_free(&options);
        if (result < 0) {
            *error = "cannot write \"" + path + "\": " + averror(result);
            return false;
        }
        return true;
    }

    // Frame `index` (they come in order) at index steps into the clip.
    bool add(long index, const RgbImage& image, std::string* error) {
        const std::int64_t pts = index * step;
        return graph != nullptr ? filter(pts, image, error) : convert(pts, image, error);
    }

    bool convert(std::int64_t pts, const RgbImage& image, std::string* error) {
        const int made = av_frame_make_writable(yuv);
        if (made < 0) {
            *error = "out of memory for a frame: " + averror(made);
            return false;
        }
        const int rowBytes = image.width * 3;
        const std::uint8_t* planes[1] = {image.pixels.data()};
        sws_scale(scaler, planes, &rowBytes, 0, image.height, yuv->data, yuv->linesize);
        yuv->pts = pts;
        return encode(yuv, error);
    }

    bool filter(std::int64_t pts, const RgbImage& image, std::string* error) {
        const int rowBytes = image.width * 3;
        AVFrame* rgb = av_frame_alloc();
        rgb->format = AV_PIX_FMT_RGB24;
        rgb->width = image.width;
        rgb->height = image.height;
        int result = av_frame_get_buffer(rgb, 0);
        if (result >= 0) {
            for (int y = 0; y < image.height; ++y) {
                std::memcpy(rgb->data[0] + static_cast<std::ptrdiff_t>(y) * rgb->linesize[0],
                            &image.pixels[static_cast<std::size_t>(y) * rowBytes], rowBytes);
            }
            rgb->pts = pts;
            result = av_buffersrc_add_frame(source, rgb);
        }
        av_frame_free(&rgb);
        if (result < 0) {
            *error = "the palette filters failed: " + averror(result);
            return false;
        }
        return drainGraph(error);
    }

    // Encodes whatever the palette graph has ready: nothing until it has seen the whole clip.
    bool drainGraph(std::string* error) {
        for (;;) {
            const int result = av_buffersink_get_frame(sink, filtered);
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
                return true;
            }
            if (result < 0) {
                *error = "the palette filters failed: " + averror(result);
                return false;
            }
            const bool encoded = encode(filtered, error);
            av_frame_unref(filtered);
            if (!encoded) {
                return false;
            }
        }
    }

    // Sends one frame (or, with nullptr, the end) to the encoder and writes what comes out.
    bool encode(AVFrame* frame, std::string* error) {
        int result = avcodec_send_frame(codec, frame);
        if (result < 0) {
            *error = std::string("the ") + kind.label + " encoder failed: " + averror(result);
            return false;
        }
        for (;;) {
            result = avcodec_receive_packet(codec, packet);
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
                return true;
            }
            if (result < 0) {
                *error = std::string("the ") + kind.label + " encoder failed: " + averror(result);
                return false;
            }
            if (packet->duration == 0) {
                packet->duration = step;
            }
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            result = av_interleaved_write_frame(container, packet);
            if (result < 0) {
                *error = "cannot write the video: " + averror(result);
                return false;
            }
        }
    }

    bool finish(std::string* error) {
        return flushPalette(error) && encode(nullptr, error) && writeTrailer(error);
    }

    // The palette is made once the graph sees the end; then every frame comes out.
    bool flushPalette(std::string* error) {
        if (graph == nullptr) {
            return true;
        }
        const int result = av_buffersrc_add_frame(source, nullptr);
        if (result < 0) {
            *error = "the palette filters failed: " + averror(result);
            return false;
        }
        return drainGraph(error);
    }

    bool writeTrailer(std::string* error) {
        int result = av_write_trailer(container);
        if (result >= 0) {
            result = avio_closep(&container->pb);
        }
        if (result < 0) {
            *error = "cannot complete the video: " + averror(result);
            return false;
        }
        return true;
    }

    Kind kind{};
    const AVCodec* encoderType = nullptr;
    AVFormatContext* container = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    AVFrame* yuv = nullptr;
    AVFilterGraph* graph = nullptr;
    AVFilterContext* source = nullptr;
    AVFilterContext* sink = nullptr;
    AVFrame* filtered = nullptr;
    std::int64_t step = 1; // one frame's length in the codec's time base
};

VideoWriter::VideoWriter() = default;

VideoWriter::~VideoWriter() {
    encoder.reset(); // closes the file before it is removed
    if (!renamed && !partPath.empty()) {
        std::error_code ec;
        fs::remove(partPath, ec);
    }
}

std::string VideoWriter::codecName() const {
    return encoder != nullptr ? encoder->kind.label : "";
}

bool VideoWriter::open(const std::string& path, const VideoSettings& settings, std::string* error) {
    // The libraries' own chatter (x264's statistics, the palette's summary) would bury the
    // progress lines; their errors are reported here, each in one line of our own.
    av_log_set_level(AV_LOG_QUIET);
    encoder = std::make_unique<Encoder>();
    Encoder& e = *encoder;
    e.kind = kindOf(settings.format);
    const bool gif = settings.format == CaptureFormat::Gif;
    if (!e.findEncoder(path, error) || (gif && !e.findPaletteFilters(path, error))) {
        return false;
    }
    const fs::path target = fs::absolute(path).lexically_normal();
    std::error_code ec;
    if (fs::is_directory(target, ec)) {
        *error = "cannot write \"" + path + "\": it is a folder";
        return false;
    }
    const fs::path part = partFileFor(target);
    finalPath = target.string();
    const Timing timing = timingOf(settings);
    rateNote = timing.note;
    if (!e.makeContainer(part, error) || !e.addStream(settings, timing, error) ||
        !e.openEncoder(error) ||
        !(gif ? e.setUpPalette(settings, error) : e.setUpScaler(settings, error))) {
        return false;
    }
    // The file itself, last: from here on the temporary file exists and must go on failure.
    if (!e.openFile(part, path, error)) {
        return false;
    }
    partPath = part.string();
    return e.writeHeader(settings.format, path, error);
}

bool VideoWriter::write(long index, const RgbImage& image, std::string* error) {
    return encoder->add(index, image, error);
}

bool VideoWriter::finish(std::string* error) {
    if (!encoder->finish(error)) {
        return false;
    }
    std::error_code ec;
    fs::rename(partPath, finalPath, ec);
    if (ec) {
        *error = "cannot name the video \"" + finalPath + "\": " + ec.message();
        return false;
    }
    renamed = true;
    return true;
}
