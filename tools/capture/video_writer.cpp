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
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Frames waiting for the encoder: enough to ride out an encoder's uneven pace (x264 takes
// a long while over some frames), few enough that a 4K capture holds well under 200 MB.
constexpr std::size_t queueLimit = 6;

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

    bool add(const RgbImage& image, std::string* error) {
        const int rowBytes = image.width * 3;
        if (graph == nullptr) {
            const int made = av_frame_make_writable(yuv);
            if (made < 0) {
                *error = "out of memory for a frame: " + averror(made);
                return false;
            }
            const std::uint8_t* planes[1] = {image.pixels.data()};
            sws_scale(scaler, planes, &rowBytes, 0, image.height, yuv->data, yuv->linesize);
            yuv->pts = next;
            next += step;
            return encode(yuv, error);
        }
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
            rgb->pts = next;
            next += step;
            result = av_buffersrc_add_frame(source, rgb);
        }
        av_frame_free(&rgb);
        if (result < 0) {
            *error = "the palette filters failed: " + averror(result);
            return false;
        }
        return drainGraph(error);
    }

    // The palette is made once the graph sees the end; then every frame comes out.
    bool finish(std::string* error) {
        if (graph != nullptr) {
            const int result = av_buffersrc_add_frame(source, nullptr);
            if (result < 0 || !drainGraph(error)) {
                if (result < 0) {
                    *error = "the palette filters failed: " + averror(result);
                }
                return false;
            }
        }
        if (!encode(nullptr, error)) {
            return false;
        }
        const int written = av_write_trailer(container);
        if (written < 0) {
            *error = "cannot complete the video: " + averror(written);
            return false;
        }
        const int closed = avio_closep(&container->pb);
        if (closed < 0) {
            *error = "cannot complete the video: " + averror(closed);
            return false;
        }
        return true;
    }

    Kind kind{};
    AVFormatContext* container = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVPacket* packet = nullptr;
    // .mp4 and .webm: RGB to limited-range BT.709 4:2:0.
    SwsContext* scaler = nullptr;
    AVFrame* yuv = nullptr;
    // .gif: split, one branch making the palette from every frame, the other waiting for it.
    AVFilterGraph* graph = nullptr;
    AVFilterContext* source = nullptr;
    AVFilterContext* sink = nullptr;
    AVFrame* filtered = nullptr;
    std::int64_t next = 0; // the next frame's time in the codec's time base
    std::int64_t step = 1; // and one frame's length
};

VideoWriter::VideoWriter() = default;

VideoWriter::~VideoWriter() {
    if (worker.joinable()) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            ending = true;
            queue.clear();
        }
        changed.notify_all();
        worker.join();
    }
    encoder.reset();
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
    auto e = std::make_unique<Encoder>();
    e->kind = kindOf(settings.format);
    const bool gif = settings.format == CaptureFormat::Gif;

    // The encoder first: a library without it makes no file at all.
    const AVCodec* codec = encoderDisabledForTests(e->kind.encoder)
                               ? nullptr
                               : avcodec_find_encoder_by_name(e->kind.encoder);
    if (codec == nullptr) {
        *error = "cannot make \"" + path + "\": the FFmpeg libraries here have no " +
                 e->kind.encoder + " encoder for " + e->kind.label;
        return false;
    }
    if (gif) {
        for (const char* name : {"buffer", "buffersink", "split", "palettegen", "paletteuse"}) {
            if (avfilter_get_by_name(name) == nullptr) {
                *error = "cannot make \"" + path + "\": the FFmpeg libraries here have no " + name +
                         " filter";
                return false;
            }
        }
    }

    const fs::path target = fs::absolute(path).lexically_normal();
    std::error_code ec;
    if (fs::is_directory(target, ec)) {
        *error = "cannot write \"" + path + "\": it is a folder";
        return false;
    }
    const fs::path part = target.parent_path() /
                          ("." + target.filename().string() + ".part-" + std::to_string(getpid()));

    // The time base: one frame is rateScale / rateCounts s. A .gif counts in hundredths.
    AVRational timeBase{static_cast<int>(settings.rateScale),
                        static_cast<int>(settings.rateCounts)};
    if (gif) {
        const long hundredths = 100 * settings.rateScale;
        // Browsers play a delay under two hundredths as a tenth of a second.
        long delay = std::max(2L, (hundredths + settings.rateCounts / 2) / settings.rateCounts);
        if (delay * settings.rateCounts != hundredths) {
            note = "a .gif counts time in hundredths of a second: it will play at " +
                   rateText(100.0 / static_cast<double>(delay)) + " frames a second (" +
                   std::to_string(delay) + " hundredths each), not " +
                   rateText(static_cast<double>(settings.rateCounts) /
                            static_cast<double>(settings.rateScale));
        }
        timeBase = {1, 100};
        e->step = delay;
    }

    e->codec = avcodec_alloc_context3(codec);
    e->packet = av_packet_alloc();
    if (e->codec == nullptr || e->packet == nullptr) {
        *error = "out of memory for the encoder";
        return false;
    }
    AVCodecContext* c = e->codec;
    c->width = settings.width;
    c->height = settings.height;
    c->time_base = timeBase;
    c->framerate =
        gif ? AVRational{100, static_cast<int>(e->step)} : AVRational{timeBase.den, timeBase.num};
    c->sample_aspect_ratio = {1, 1};
    if (gif) {
        c->pix_fmt = AV_PIX_FMT_PAL8;
    } else {
        c->pix_fmt = AV_PIX_FMT_YUV420P;
        c->color_primaries = AVCOL_PRI_BT709;
        c->color_trc = AVCOL_TRC_BT709;
        c->colorspace = AVCOL_SPC_BT709;
        c->color_range = AVCOL_RANGE_MPEG;
        c->thread_count =
            static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 16u));
    }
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

    int result =
        avformat_alloc_output_context2(&e->container, nullptr, e->kind.muxer, part.c_str());
    if (result < 0 || e->container == nullptr) {
        *error = std::string("the FFmpeg libraries here cannot write ") + e->kind.muxer +
                 " files: " + averror(result);
        return false;
    }
    if ((e->container->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    result = avcodec_open2(c, codec, nullptr);
    if (result < 0) {
        *error =
            std::string("cannot start the ") + e->kind.encoder + " encoder: " + averror(result);
        return false;
    }
    e->stream = avformat_new_stream(e->container, nullptr);
    if (e->stream == nullptr) {
        *error = "out of memory for the video stream";
        return false;
    }
    e->stream->time_base = c->time_base;
    e->stream->avg_frame_rate = c->framerate;
    avcodec_parameters_from_context(e->stream->codecpar, c);

    if (gif) {
        e->graph = avfilter_graph_alloc();
        e->filtered = av_frame_alloc();
        const std::string args = "video_size=" + std::to_string(settings.width) + "x" +
                                 std::to_string(settings.height) +
                                 ":pix_fmt=rgb24:time_base=1/100:pixel_aspect=1/1";
        result = avfilter_graph_create_filter(&e->source, avfilter_get_by_name("buffer"), "in",
                                              args.c_str(), nullptr, e->graph);
        if (result >= 0) {
            result = avfilter_graph_create_filter(&e->sink, avfilter_get_by_name("buffersink"),
                                                  "out", nullptr, nullptr, e->graph);
        }
        if (result >= 0) {
            const AVPixelFormat formats[] = {AV_PIX_FMT_PAL8, AV_PIX_FMT_NONE};
            result = av_opt_set_int_list(e->sink, "pix_fmts", formats, AV_PIX_FMT_NONE,
                                         AV_OPT_SEARCH_CHILDREN);
        }
        if (result >= 0) {
            AVFilterInOut* outputs = avfilter_inout_alloc();
            AVFilterInOut* inputs = avfilter_inout_alloc();
            outputs->name = av_strdup("in");
            outputs->filter_ctx = e->source;
            inputs->name = av_strdup("out");
            inputs->filter_ctx = e->sink;
            // One palette of 64 colours for the clip, weighted towards what moves, and ordered
            // dithering: its fixed pattern leaves a still pixel the same from frame to frame,
            // where error diffusion would stir the whole picture, and the coarsest pattern
            // (scale 5) packs best. On the README's preview (60 frames at 320x240) this gives
            // 1.8 MB against 2.9 MB for 256 colours with a fine pattern, and looks the same.
            result = avfilter_graph_parse_ptr(
                e->graph,
                "split[a][b];[a]palettegen=max_colors=64:stats_mode=diff[p];"
                "[b][p]paletteuse=dither=bayer:bayer_scale=5:diff_mode=rectangle",
                &inputs, &outputs, nullptr);
            avfilter_inout_free(&inputs);
            avfilter_inout_free(&outputs);
        }
        if (result >= 0) {
            result = avfilter_graph_config(e->graph, nullptr);
        }
        if (result < 0) {
            *error = "cannot set up the palette filters: " + averror(result);
            return false;
        }
    } else {
        e->scaler = sws_getContext(settings.width, settings.height, AV_PIX_FMT_RGB24,
                                   settings.width, settings.height, AV_PIX_FMT_YUV420P,
                                   SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
        e->yuv = av_frame_alloc();
        if (e->scaler == nullptr || e->yuv == nullptr) {
            *error = "cannot set up the colour conversion";
            return false;
        }
        const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
        sws_setColorspaceDetails(e->scaler, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
        e->yuv->format = AV_PIX_FMT_YUV420P;
        e->yuv->width = settings.width;
        e->yuv->height = settings.height;
        e->yuv->color_primaries = c->color_primaries;
        e->yuv->color_trc = c->color_trc;
        e->yuv->colorspace = c->colorspace;
        e->yuv->color_range = c->color_range;
        result = av_frame_get_buffer(e->yuv, 0);
        if (result < 0) {
            *error = "out of memory for a frame: " + averror(result);
            return false;
        }
    }

    // The file itself, last: from here on the temporary file exists and must go on failure.
    result = avio_open(&e->container->pb, part.c_str(), AVIO_FLAG_WRITE);
    if (result < 0) {
        *error = "cannot write \"" + path + "\": " + averror(result);
        return false;
    }
    partPath = part.string();
    finalPath = target.string();
    AVDictionary* options = nullptr;
    if (settings.format == CaptureFormat::Mp4) {
        // The index at the front, so a browser plays the clip before it has all of it.
        av_dict_set(&options, "movflags", "+faststart", 0);
    }
    result = avformat_write_header(e->container, &options);
    av_dict_free(&options);
    if (result < 0) {
        encoder = std::move(e); // so the destructor closes the file before removing it
        *error = "cannot write \"" + path + "\": " + averror(result);
        return false;
    }

    encoder = std::move(e);
    worker = std::thread([this] { work(); });
    return true;
}

bool VideoWriter::add(RgbImage image) {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return queue.size() < queueLimit || !failure.empty(); });
    if (!failure.empty()) {
        return false;
    }
    queue.push_back(std::move(image));
    changed.notify_all();
    return true;
}

void VideoWriter::work() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        changed.wait(lock, [this] { return !queue.empty() || ending; });
        if (queue.empty()) {
            return;
        }
        RgbImage image = std::move(queue.front());
        queue.pop_front();
        changed.notify_all();
        lock.unlock();
        std::string error;
        const bool encoded = encoder->add(image, &error);
        lock.lock();
        if (!encoded) {
            failure = error;
            queue.clear();
            changed.notify_all();
            return;
        }
    }
}

bool VideoWriter::finish(std::string* error) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        ending = true;
    }
    changed.notify_all();
    worker.join();
    if (!failure.empty()) {
        *error = failure;
        return false;
    }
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
