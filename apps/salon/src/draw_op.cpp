#include "draw_op.h"

#include <cmath>
#include <cstdint>

namespace frontend {

namespace {

bool same(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
bool same(const SDL_Rect& a, const SDL_Rect& b) { return sameRect(a, b); }
bool same(float a, float b) { return sameBits(a, b); }
bool same(const SDL_FRect& a, const SDL_FRect& b) {
    return same(a.x, b.x) && same(a.y, b.y) && same(a.w, b.w) && same(a.h, b.h);
}
bool same(const SDL_Vertex& a, const SDL_Vertex& b) {
    return same(a.position.x, b.position.x) && same(a.position.y, b.position.y) && same(a.color, b.color) &&
           same(a.tex_coord.x, b.tex_coord.x) && same(a.tex_coord.y, b.tex_coord.y);
}

constexpr int kIndices[6] = {0, 1, 2, 1, 3, 2};

}  // namespace

float DrawOp::area() const {
    switch (kind) {
        case Kind::None:
            return 0.0f;
        case Kind::Copy:
        case Kind::CopyTurned:
        case Kind::Fill:
            return std::fabs(dst.w * dst.h);
        case Kind::CopyAt:
            return static_cast<float>(to.w) * static_cast<float>(to.h);
        case Kind::Triangles:
        case Kind::FillTriangles: {
            const SDL_FPoint o = corners[0].position, a = corners[1].position, b = corners[2].position;
            return std::fabs((a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x));
        }
    }
    return 0.0f;
}

bool sameOp(const DrawOp& a, const DrawOp& b) {
    if (a.kind != b.kind || a.texture != b.texture || !same(a.mod, b.mod)) return false;
    switch (a.kind) {
        case DrawOp::Kind::None:
            return true;
        case DrawOp::Kind::Copy:
            return same(a.source, b.source) && same(a.dst, b.dst);
        case DrawOp::Kind::CopyAt:
            return same(a.to, b.to);
        case DrawOp::Kind::CopyTurned:
            return same(a.source, b.source) && same(a.dst, b.dst) && a.angle == b.angle && a.flip == b.flip;
        case DrawOp::Kind::Fill:
            return same(a.dst, b.dst);
        case DrawOp::Kind::Triangles:
        case DrawOp::Kind::FillTriangles:
            for (int i = 0; i < 4; ++i)
                if (!same(a.corners[i], b.corners[i])) return false;
            return true;
    }
    return false;
}

void runOp(SDL_Renderer* renderer, const DrawOp& op) {
    switch (op.kind) {
        case DrawOp::Kind::None:
            return;
        case DrawOp::Kind::Copy:
            SDL_SetTextureColorMod(op.texture, op.mod.r, op.mod.g, op.mod.b);
            SDL_SetTextureAlphaMod(op.texture, op.mod.a);
            SDL_RenderCopyF(renderer, op.texture, &op.source, &op.dst);
            return;
        case DrawOp::Kind::CopyAt:
            SDL_SetTextureColorMod(op.texture, op.mod.r, op.mod.g, op.mod.b);
            SDL_SetTextureAlphaMod(op.texture, op.mod.a);
            SDL_RenderCopy(renderer, op.texture, nullptr, &op.to);
            return;
        case DrawOp::Kind::CopyTurned:
            SDL_SetTextureColorMod(op.texture, op.mod.r, op.mod.g, op.mod.b);
            SDL_SetTextureAlphaMod(op.texture, op.mod.a);
            SDL_RenderCopyExF(renderer, op.texture, &op.source, &op.dst, op.angle, nullptr, op.flip);
            return;
        case DrawOp::Kind::Triangles:
            SDL_SetTextureColorMod(op.texture, 255, 255, 255);
            SDL_SetTextureAlphaMod(op.texture, 255);
            SDL_RenderGeometry(renderer, op.texture, op.corners, 4, kIndices, 6);
            return;
        case DrawOp::Kind::Fill:
            SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer, op.mod.r, op.mod.g, op.mod.b, op.mod.a);
            SDL_RenderFillRectF(renderer, &op.dst);
            return;
        case DrawOp::Kind::FillTriangles:
            SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
            SDL_RenderGeometry(renderer, nullptr, op.corners, 4, kIndices, 6);
            return;
    }
}

}  // namespace frontend
