/*
 * Builds a small skinned glTF character from ellipsoids, with its sticker description, painted
 * texture and the face and gesture records that go with it. build() adds the vertices, then the
 * animation keys, to one Document, whose views and accessors are numbered in call order, and
 * writes those numbers into the JSON. The JSON and the binary buffer come from separate calls that
 * each run build() again; they fit together because its input is constant.
 */
#include "SampleCharacter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "CanonicalFace.h"
#include "SampleFace3D.h"
#include "SamplePainting.h"

namespace devicefiles {

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kThumbUp = 1;

// glTF codes.
constexpr int kFloat = 5126;
constexpr int kUnsignedShort = 5123;
constexpr int kArrayBuffer = 34962;
constexpr int kElementArrayBuffer = 34963;

// The character in face units (SampleFace3D.h), to the right of the face: the body's centre, the
// shoulder of the waving arm relative to it, and the ellipsoids of the parts in the bind pose.
const glm::vec3 kBody(0.78f, -0.08f, 0.0f);
// Serves three places: the arm node's translation, the arm's inverse bind matrix and the height
// where the skin weights blend. The joint stands at (0.78 + 0.13, -0.08 + 0.08) = (0.91, 0).
const glm::vec3 kShoulder(0.13f, 0.08f, 0.0f);

struct Ellipsoid {
    glm::vec3 centre;
    glm::vec3 radius;
    bool waving;   // skinned to the arm joint (upper end blended with the body)
    bool painted;  // takes the painted texture; the others one plain texel
};

const Ellipsoid kParts[] = {
    {kBody, {0.13f, 0.17f, 0.11f}, false, true},
    {kBody + glm::vec3(0.14f, -0.01f, 0.0f), {0.032f, 0.1f, 0.032f}, true, false},    // outer arm
    {kBody + glm::vec3(-0.14f, -0.01f, 0.0f), {0.032f, 0.1f, 0.032f}, false, false},  // inner arm
    {kBody + glm::vec3(-0.055f, -0.18f, 0.02f), {0.045f, 0.025f, 0.06f}, false, false},
    {kBody + glm::vec3(0.055f, -0.18f, 0.02f), {0.045f, 0.025f, 0.06f}, false, false},
};
// A part takes (16 + 1) x (24 + 1) = 425 vertices, so the five make 2125. The total has to stay
// within the 16-bit indices when these counts or kParts grow.
constexpr int kRings = 16;
constexpr int kSegments = 24;
// Falls inside the plain patch at the texture's lower left: 0.03 x 256 = 7.7 of 16 columns, and
// 0.97 x 128 = 124.2 in rows 120 to 127.
const glm::vec2 kPlainTexel(0.03f, 0.97f);

// Degrees about z as a quaternion x, y, z, w.
glm::vec4 aboutZ(float degrees) {
    // A quaternion holds half the angle: 150 degrees gives h = 75 degrees, so z = 0.966 and w =
    // 0.259.
    const float h = 0.5f * degrees * kPi / 180.0f;
    return {0.0f, 0.0f, std::sin(h), std::cos(h)};
}

// Keyframes of one animation channel.
struct Channel {
    int node;
    const char* path;               // "translation" or "rotation"
    std::vector<float> times;       // seconds
    std::vector<glm::vec4> values;  // vec3 in xyz for translations
};

struct Animation {
    const char* name;
    std::vector<Channel> channels;
};

// Node indices.
constexpr int kMeshNode = 0;
// These numbers are positions in the nodes array of the JSON text in build(); reordering that
// array means renumbering here.
constexpr int kBodyJoint = 1;
constexpr int kArmJoint = 2;

std::vector<Animation> animations() {
    std::vector<Animation> list;
    // "idle" first: while a later animation moves the same node, the later one shows.
    Animation idle{"idle", {}};
    // Translation keys replace the node's own translation rather than add to it, so they are
    // absolute and start and end at kBody. The arm joint, a child of this one, rises with it.
    idle.channels.push_back(
        {kBodyJoint,
         "translation",
         {0.0f, 1.0f, 2.0f},
         {glm::vec4(kBody, 0.0f), glm::vec4(kBody + glm::vec3(0.0f, 0.02f, 0.0f), 0.0f), glm::vec4(kBody, 0.0f)}});
    idle.channels.push_back({kArmJoint, "rotation", {0.0f, 1.0f, 2.0f}, {aboutZ(0.0f), aboutZ(12.0f), aboutZ(0.0f)}});
    list.push_back(idle);
    // "thumbup": raise the arm, wave between 0.6 and 1.2 s (the loop section), lower it.
    Animation wave{"thumbup", {}};
    // At 150 degrees the arm, which hangs along -y, points to (0.5, 0.87), up and away from the
    // body. Successive keys differ by less than 180 degrees, so interpolation takes the direct
    // way.
    wave.channels.push_back(
        {kArmJoint,
         "rotation",
         {0.0f, 0.25f, 0.6f, 0.9f, 1.2f, 1.6f},
         {aboutZ(0.0f), aboutZ(150.0f), aboutZ(150.0f), aboutZ(115.0f), aboutZ(150.0f), aboutZ(0.0f)}});
    list.push_back(wave);
    return list;
}
// Both ends fall on keys of 150 degrees, so the repeated section closes without a jump. They have
// to follow the key times above.
constexpr float kLoopStart = 0.6f;
constexpr float kLoopEnd = 1.2f;

// The buffer and the JSON arrays that describe it, built together.
class Document {
  public:
    std::vector<uint8_t> bin;
    std::string views;
    std::string accessors;
    int viewCount = 0;
    int accessorCount = 0;

    // Appends raw bytes as a buffer view (4-byte aligned); returns its index.
    int view(const void* data, size_t bytes, int target) {
        while (bin.size() % 4 != 0) bin.push_back(0);
        const size_t offset = bin.size();
        const uint8_t* p = static_cast<const uint8_t*>(data);
        bin.insert(bin.end(), p, p + bytes);
        char text[160];
        // The separator goes before each entry but the first, so the JSON array gets no trailing
        // comma. A target of 0 leaves the property out, as for animation keys and inverse bind
        // matrices.
        std::snprintf(text, sizeof(text), "%s{ \"buffer\": 0, \"byteOffset\": %zu, \"byteLength\": %zu%s }",
                      viewCount ? ",\n    " : "", offset, bytes,
                      target ? (target == kArrayBuffer ? ", \"target\": 34962" : ", \"target\": 34963") : "");
        views += text;
        return viewCount++;
    }

    // Floats of `components` each (type "SCALAR", "VEC2", ...); min and max are written for positions.
    int floats(const std::vector<float>& data, int components, const char* type, int target, bool bounds) {
        const int v = view(data.data(), data.size() * sizeof(float), target);
        const size_t count = data.size() / static_cast<size_t>(components);
        std::string extra;
        if (bounds) {
            std::vector<float> lo(components, 1e30f), hi(components, -1e30f);
            // With VEC3 data, value 4 is the y of the second element, as 4 % 3 = 1. glTF demands
            // these bounds on positions and also on animation key times.
            for (size_t i = 0; i < data.size(); ++i) {
                lo[i % components] = std::min(lo[i % components], data[i]);
                hi[i % components] = std::max(hi[i % components], data[i]);
            }
            extra = ", \"min\": " + list(lo) + ", \"max\": " + list(hi);
        }
        return accessor(v, kFloat, count, type, extra);
    }

    int shorts(const std::vector<uint16_t>& data, int components, const char* type, int target) {
        const int v = view(data.data(), data.size() * sizeof(uint16_t), target);
        return accessor(v, kUnsignedShort, data.size() / static_cast<size_t>(components), type, "");
    }

  private:
    static std::string list(const std::vector<float>& values) {
        std::string s = "[";
        for (size_t i = 0; i < values.size(); ++i) {
            char number[32];
            std::snprintf(number, sizeof(number), "%s%.5f", i ? ", " : "", values[i]);
            s += number;
        }
        return s + "]";
    }

    int accessor(int v, int componentType, size_t count, const char* type, const std::string& extra) {
        char text[160];
        std::snprintf(text, sizeof(text),
                      "%s{ \"bufferView\": %d, \"componentType\": %d, \"count\": %zu, \"type\": \"%s\"",
                      accessorCount ? ",\n    " : "", v, componentType, count, type);
        accessors += text;
        accessors += extra + " }";
        return accessorCount++;
    }
};

struct Built {
    std::string json;
    std::vector<uint8_t> bin;
};

Built build() {
    std::vector<float> positions, normals, texcoords, weights;
    std::vector<uint16_t> joints, indices;
    const glm::vec3 shoulder = kBody + kShoulder;
    for (const Ellipsoid& part : kParts) {
        const uint16_t first = static_cast<uint16_t>(positions.size() / 3);
        for (int r = 0; r <= kRings; ++r) {
            const float v = static_cast<float>(r) / kRings;
            const float polar = v * kPi;  // 0 at the top
            // The last column repeats the positions of the first, with u = 1 instead of 0; sharing
            // those vertices would squeeze the whole texture backwards into the final segment.
            for (int s = 0; s <= kSegments; ++s) {
                const float u = static_cast<float>(s) / kSegments;
                const float around = (u - 0.5f) * 2.0f * kPi;  // u = 0.5 faces the camera
                const glm::vec3 unit(std::sin(polar) * std::sin(around), std::cos(polar),
                                     std::sin(polar) * std::cos(around));
                const glm::vec3 p = part.centre + unit * part.radius;
                // The normal is the gradient of the ellipsoid's equation, which divides by the
                // radii where the position multiplies; using unit itself would shade the flattened
                // parts wrongly.
                const glm::vec3 n = glm::normalize(unit / part.radius);
                positions.insert(positions.end(), {p.x, p.y, p.z});
                normals.insert(normals.end(), {n.x, n.y, n.z});
                const glm::vec2 t = part.painted ? glm::vec2(u, v) : kPlainTexel;
                texcoords.insert(texcoords.end(), {t.x, t.y});
                // The waving arm follows its joint but at its top, which stays with the body.
                float arm = 0.0f;
                // With the shoulder at y = 0, the weight runs from 0 at y = 0.01, the arm's top,
                // to 1 at y = -0.03 and below; at -0.01 it is 0.5. The clamp keeps both weights in
                // [0, 1], and they sum to 1.
                if (part.waving) arm = std::clamp((shoulder.y + 0.01f - p.y) / 0.04f, 0.0f, 1.0f);
                // Positions in the skin's joints list, body first and arm second, not node
                // numbers.
                joints.insert(joints.end(), {0, 1, 0, 0});
                weights.insert(weights.end(), {1.0f - arm, arm, 0.0f, 0.0f});
            }
        }
        for (int r = 0; r < kRings; ++r) {
            for (int s = 0; s < kSegments; ++s) {
                // b lies one ring below a, 25 vertices on: ring 1, segment 2 of the second part
                // has a = 425 + 25 + 2 = 452 and b = 477.
                const uint16_t a = static_cast<uint16_t>(first + r * (kSegments + 1) + s);
                const uint16_t b = static_cast<uint16_t>(a + kSegments + 1);
                // Counter-clockwise seen from outside.
                indices.insert(indices.end(), {a, b, static_cast<uint16_t>(a + 1)});
                indices.insert(indices.end(), {static_cast<uint16_t>(a + 1), b, static_cast<uint16_t>(b + 1)});
            }
        }
    }

    Document doc;
    const int position = doc.floats(positions, 3, "VEC3", kArrayBuffer, true);
    const int normal = doc.floats(normals, 3, "VEC3", kArrayBuffer, false);
    const int texcoord = doc.floats(texcoords, 2, "VEC2", kArrayBuffer, false);
    const int joint = doc.shorts(joints, 4, "VEC4", kArrayBuffer);
    const int weight = doc.floats(weights, 4, "VEC4", kArrayBuffer, false);
    const int index = doc.shorts(indices, 1, "SCALAR", kElementArrayBuffer);
    // Inverse bind matrices: the joints stand at kBody and kBody + kShoulder in the bind pose.
    std::vector<float> inverseBind;
    for (const glm::vec3& at : {kBody, shoulder}) {
        // Stored column by column, so the translation takes the last four values. The joints have
        // no rotation or scale at rest, so negating their position is the whole inverse.
        const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -at.x, -at.y, -at.z, 1};
        inverseBind.insert(inverseBind.end(), m, m + 16);
    }
    const int inverseBindAccessor = doc.floats(inverseBind, 16, "MAT4", 0, false);

    std::string animationText;
    const std::vector<Animation> list = animations();
    for (size_t a = 0; a < list.size(); ++a) {
        // Sampler c belongs to channel c: both texts grow by one entry per turn, and the channel
        // names its sampler by that number.
        std::string channels, samplers;
        for (size_t c = 0; c < list[a].channels.size(); ++c) {
            const Channel& ch = list[a].channels[c];
            const bool rotation = std::strcmp(ch.path, "rotation") == 0;
            std::vector<float> values;
            for (const glm::vec4& value : ch.values) {
                values.insert(values.end(), {value.x, value.y, value.z});
                if (rotation) values.push_back(value.w);
            }
            const int input = doc.floats(ch.times, 1, "SCALAR", 0, true);
            const int output = doc.floats(values, rotation ? 4 : 3, rotation ? "VEC4" : "VEC3", 0, false);
            char text[200];
            std::snprintf(text, sizeof(text), "%s{ \"sampler\": %zu, \"target\": { \"node\": %d, \"path\": \"%s\" } }",
                          c ? ", " : "", c, ch.node, ch.path);
            channels += text;
            std::snprintf(text, sizeof(text), "%s{ \"input\": %d, \"output\": %d, \"interpolation\": \"LINEAR\" }",
                          c ? ", " : "", input, output);
            samplers += text;
        }
        animationText += std::string(a ? ",\n    " : "") + "{ \"name\": \"" + list[a].name +
                         "\",\n      \"channels\": [" + channels + "],\n      \"samplers\": [" + samplers + "] }";
    }

    // Holds just the part of fixed shape; the lists that grow with the model are appended as
    // strings below, beyond the reach of this limit. The arguments must follow the order of the
    // placeholders.
    char text[4096];
    std::snprintf(text, sizeof(text), R"({
  "asset": { "version": "2.0", "generator": "vexlo sample generator" },
  "extensionsUsed": [ "gesture_animations" ],
  "extensions": { "gesture_animations": { "thumbup": [ %.2f, %.2f ] } },
  "scene": 0,
  "scenes": [ { "nodes": [ %d, %d ] } ],
  "nodes": [
    { "name": "buddy", "mesh": 0, "skin": 0 },
    { "name": "body_JNT", "translation": [ %.5f, %.5f, %.5f ], "children": [ %d ] },
    { "name": "arm_JNT", "translation": [ %.5f, %.5f, %.5f ] }
  ],
  "skins": [ { "joints": [ %d, %d ], "skeleton": %d, "inverseBindMatrices": %d } ],
  "meshes": [ { "name": "buddy", "primitives": [ {
    "attributes": { "POSITION": %d, "NORMAL": %d, "TEXCOORD_0": %d, "JOINTS_0": %d, "WEIGHTS_0": %d },
    "indices": %d, "material": 0, "mode": 4 } ] } ],
  "materials": [ { "name": "buddy", "pbrMetallicRoughness": {
    "baseColorTexture": { "index": 0 }, "baseColorFactor": [ 1, 1, 1, 1 ],
    "metallicFactor": 0.0, "roughnessFactor": 0.55 } } ],
  "textures": [ { "sampler": 0, "source": 0 } ],
  "samplers": [ { "magFilter": 9729, "minFilter": 9987, "wrapS": 10497, "wrapT": 10497 } ],
  "images": [ { "uri": "buddy.png" } ],
)",
                  kLoopStart, kLoopEnd, kMeshNode, kBodyJoint, kBody.x, kBody.y, kBody.z, kArmJoint, kShoulder.x,
                  kShoulder.y, kShoulder.z, kBodyJoint, kArmJoint, kBodyJoint, inverseBindAccessor, position, normal,
                  texcoord, joint, weight, index);
    Built built;
    built.json = text;
    // The header ends in a comma, and so do these sections except the last, which closes the
    // object. Accessors and views are read after the animations have added theirs.
    built.json += "  \"animations\": [\n    " + animationText + "\n  ],\n";
    built.json += "  \"accessors\": [\n    " + doc.accessors + "\n  ],\n";
    built.json += "  \"bufferViews\": [\n    " + doc.views + "\n  ],\n";
    built.json +=
        "  \"buffers\": [ { \"uri\": \"model.bin\", \"byteLength\": " + std::to_string(doc.bin.size()) + " } ]\n}\n";
    built.bin = std::move(doc.bin);
    return built;
}

// Fills an ellipse of radii (rx, ry) pixels at (cx, cy) with edge coverage.
void ellipse(Image& image, float cx, float cy, float rx, float ry, Colour c) {
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
            // Approximate distance to the outline in pixels, positive inside: right along the
            // shorter axis, understated along the longer. For radii 30 and 20, one pixel at the
            // long end counts as 20 / 30 = 0.67.
            const float d = (1.0f - std::sqrt(dx * dx + dy * dy)) * std::min(rx, ry);
            if (d > -1.0f) {
                const uint8_t* p = image.at(x, y);
                const float a = edge(d);
                // Blends with the colour already painted and stores the result opaque, so the
                // background has to be there first and later ellipses cover earlier ones.
                put(image, x, y,
                    {p[0] / 255.0f * (1 - a) + c.r * a, p[1] / 255.0f * (1 - a) + c.g * a,
                     p[2] / 255.0f * (1 - a) + c.b * a},
                    1.0f);
            }
        }
    }
}

}  // namespace

std::vector<uint8_t> makeCharacterDescription() {
    static const char kText[] = R"({
  "name": "buddy",
  "camera": { "type": "enable", "face_num": 1 },
  "componentList": [
    { "category": "3D_character", "version": 20003, "index": 0,
      "light": [
        { "type": "directional", "position": [0.4, 0.7, 1.0], "intensity": 2.2 },
        { "type": "directional", "position": [-0.6, 0.2, 0.5], "intensity": 0.6 },
        { "type": "ibl_irradiance", "intensity": 1.0 },
        { "type": "ibl_specular", "intensity": 0.6 }
      ],
      "trigger": [ { "scene": "thumbup", "type": "animation" } ] }
  ],
  "sequenceList": [ { "order": 0, "scene": [
    { "type": "default", "component": [ { "category": "3D_character", "index": 0 } ] },
    { "type": "thumbup", "extra_play_time": 2000, "component": [ { "category": "3D_character", "index": 0 } ] }
  ] } ]
}
)";
    return std::vector<uint8_t>(kText, kText + sizeof(kText) - 1);
}

std::vector<uint8_t> makeCharacterGltf() {
    const std::string json = build().json;
    return std::vector<uint8_t>(json.begin(), json.end());
}

std::vector<uint8_t> makeCharacterBuffer() {
    return build().bin;
}

Image makeCharacterTexture() {
    constexpr int kWidth = 256, kHeight = 128;
    Image image(kWidth, kHeight);
    const Colour body{0.16f, 0.62f, 0.68f}, belly{0.72f, 0.9f, 0.86f}, plain{0.1f, 0.42f, 0.48f};
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) put(image, x, y, body, 1.0f);
    }
    // u = 0.5 faces the camera; a circle of r face units spans r / (2 pi 0.12) in u and r / (pi 0.17) in v.
    const float perU = kWidth / (2.0f * kPi * 0.12f), perV = kHeight / (kPi * 0.17f);
    // The scales come to about 340 and 240 pixels per face unit, so the belly's radii are 30.6 and
    // 19.2 pixels. The 0.12 is the mean of the body's radii 0.13 and 0.11; new radii in kParts
    // need new scales here.
    ellipse(image, 0.5f * kWidth, 0.7f * kHeight, 0.09f * perU, 0.08f * perV, belly);
    for (int side = -1; side <= 1; side += 2) {
        const float ex = 0.5f * kWidth + side * 0.045f * perU, ey = 0.36f * kHeight;
        ellipse(image, ex, ey, 0.026f * perU, 0.026f * perV, {1.0f, 1.0f, 1.0f});
        // The pupil is painted over the white, set slightly outward and down.
        ellipse(image, ex + side * 0.004f * perU, ey + 0.004f * perV, 0.012f * perU, 0.012f * perV,
                {0.05f, 0.05f, 0.08f});
    }
    // The smile: a thick lower arc.
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const float dx = (x + 0.5f - 0.5f * kWidth) / perU, dy = (y + 0.5f - 0.44f * kHeight) / perV;
            const float r = std::sqrt(dx * dx + dy * dy);
            // Keeps the lower half of a ring between 0.033 and 0.047 face units; y grows downward
            // in the image, so dy > 0 is below the centre.
            if (dy > 0.0f && std::fabs(r - 0.04f) < 0.007f) put(image, x, y, {0.5f, 0.08f, 0.12f}, 1.0f);
        }
    }
    // The plain texel of arms and feet.
    for (int y = kHeight - 8; y < kHeight; ++y) {
        // On the body, which shares this texture, the patch lands at the back near the bottom,
        // facing away from the camera. kPlainTexel has to stay inside it.
        for (int x = 0; x < 16; ++x) put(image, x, y, plain, 1.0f);
    }
    return image;
}

std::vector<uint8_t> makeCharacterFaceRecord() {
    return makeExampleFace3DRecord(0.0f);
}

std::vector<uint8_t> makeCharacterThumbUpRecord() {
    return canonicalface::gestureRecord(kThumbUp, 60.0f, 300.0f, 180.0f, 420.0f);
}

}  // namespace devicefiles
