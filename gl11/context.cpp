// The one GL 1.1 context the layer keeps, the batching of the frame's triangles, and the log of
// values the layer does not implement.
#include "gl11/context.h"

#include <cstdio>
#include <utility>

namespace gl11 {

namespace {
// The layer's state lives in this one object: context() hands out a reference to it, while
// emitTriangle uses it directly.
Context instance;
// Holds the pointer to each function name, not a copy, so a name passed to reportUnsupported must
// stay valid until resetContext, as a string literal does.
std::vector<std::pair<const char*, unsigned>> reported;
} // namespace

bool DrawState::operator==(const DrawState& other) const {
    // The texture matters only when texturing, the blend factors only when blending.
    return textured == other.textured && (!textured || texture == other.texture) &&
           blend == other.blend &&
           (!blend ||
            (blendSource == other.blendSource && blendDestination == other.blendDestination)) &&
           depthTest == other.depthTest && depthMask == other.depthMask &&
           (!depthTest || depthFunction == other.depthFunction);
}

Context& context() {
    return instance;
}

void resetContext() {
    // Assigned in place, so references from context() stay valid, but references into its vectors
    // or texture map do not.
    instance = Context{};
    reported.clear();
}

DrawState currentDrawState(const Context& c) {
    DrawState s;
    if (c.texture2D) {
        const auto record = c.textures.find(c.boundTexture);
        // A name without a record, or with an incomplete texture, draws untextured, as GL 1.1
        // does.
        s.textured = record != c.textures.end() && record->second.complete;
        s.texture = c.boundTexture;
    }
    s.blend = c.blend;
    s.blendSource = c.blendSource;
    s.blendDestination = c.blendDestination;
    s.depthTest = c.depthTest;
    s.depthMask = c.depthMask;
    s.depthFunction = c.depthFunction;
    return s;
}

void emitTriangle(const StreamVertex& a, const StreamVertex& b, const StreamVertex& c) {
    Context& ctx = instance;
    // Code that changes texture, blend or depth state must set this flag, or later triangles join
    // a batch with the old state.
    if (ctx.drawStateStale) {
        ctx.drawState = currentDrawState(ctx);
        ctx.drawStateStale = false;
    }
    if (ctx.batches.empty() || ctx.batches.back().state != ctx.drawState) {
        // The batch starts at the stream's present end, before the vertices go in: with 6 vertices
        // stored, first is 6 and count grows from 0 to 3.
        ctx.batches.push_back(Batch{ctx.drawState, static_cast<int>(ctx.stream.size()), 0});
    }
    ctx.stream.push_back(a);
    ctx.stream.push_back(b);
    ctx.stream.push_back(c);
    ctx.batches.back().count += 3;
}

void reportUnsupported(const char* function, unsigned value) {
    for (const auto& seen : reported) {
        if (seen.first == function && seen.second == value) {
            return;
        }
    }
    reported.emplace_back(function, value);
    std::fprintf(stderr, "gl11: %s: 0x%04X is not supported by the GL 1.1 layer; ignored\n",
                 function, value);
}

} // namespace gl11
