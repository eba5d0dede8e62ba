// What the glTF tests share: a package folder on disk registered without an asset manager, and a small
// builder of glTF documents whose binary data travels as a base64 data URI (or as an external file).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <utils/String8.h>
#include <utils/StrongPointer.h>

#include "model/gltf/glTFModel.h"
#include "platform/asset/AssetHelper.h"

namespace gltftest {

/// The model folder every test document lives in.
constexpr char kFolder[] = "stk/3D_avatar_0/";

/// A package registered without an asset manager: files live in "<root>/assets/<path>".
class DiskPackage {
  public:
    DiskPackage() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vexlo-gltf-XXXXXX").string();
        mRoot = mkdtemp(pattern.data()) ? pattern : std::string();
        AssetHelper::getInstance()->putAssetManager(mRoot.c_str(), nullptr);
    }
    ~DiskPackage() {
        std::error_code ec;
        if (!mRoot.empty()) std::filesystem::remove_all(mRoot, ec);
    }
    const char* name() const { return mRoot.c_str(); }
    /// Writes bytes as "<package>/assets/<path>".
    void write(const std::string& path, const void* data, size_t size) const {
        const std::filesystem::path file = std::filesystem::path(mRoot) / "assets" / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary);
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    void write(const std::string& path, const std::string& text) const { write(path, text.data(), text.size()); }
    /// The disk path of a file of the model folder, its folders made.
    std::string modelFile(const std::string& name) const {
        const std::filesystem::path file = std::filesystem::path(mRoot) / "assets" / kFolder / name;
        std::filesystem::create_directories(file.parent_path());
        return file.string();
    }
    /// Writes the document as the model folder's "model.gltf".
    void writeModel(const std::string& json) const { write(std::string(kFolder) + "model.gltf", json); }

  private:
    std::string mRoot;
};

inline std::string base64(const std::vector<uint8_t>& bytes) {
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const uint32_t b0 = bytes[i];
        const uint32_t b1 = i + 1 < bytes.size() ? bytes[i + 1] : 0;
        const uint32_t b2 = i + 2 < bytes.size() ? bytes[i + 2] : 0;
        const uint32_t v = (b0 << 16) | (b1 << 8) | b2;
        out += kDigits[(v >> 18) & 63];
        out += kDigits[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kDigits[v & 63] : '=';
    }
    return out;
}

/// Builds one buffer of data with a buffer view and an accessor per array added; document() wraps the
/// caller's own members ("scenes", "nodes", "meshes", ...) into a whole document.
class GltfBuilder {
  public:
    /// Float elements of type ("SCALAR", "VEC2", "VEC3", "VEC4", "MAT4"); the accessor index.
    int floats(const std::vector<float>& values, const std::string& type, const std::string& extra = "") {
        return add(values.data(), values.size() * 4, 5126, values.size() / componentsOf(type), type, extra);
    }
    int ushorts(const std::vector<uint16_t>& values, const std::string& type, const std::string& extra = "") {
        return add(values.data(), values.size() * 2, 5123, values.size() / componentsOf(type), type, extra);
    }
    int ubytes(const std::vector<uint8_t>& values, const std::string& type, const std::string& extra = "") {
        return add(values.data(), values.size(), 5121, values.size() / componentsOf(type), type, extra);
    }
    /// A raw accessor member list, for accessors a test wants malformed; the accessor index.
    int rawAccessor(const std::string& json) {
        mAccessors.push_back(json);
        return static_cast<int>(mAccessors.size()) - 1;
    }
    /// A raw buffer view member list; the view index.
    int rawView(const std::string& json) {
        mViews.push_back(json);
        return static_cast<int>(mViews.size()) - 1;
    }
    /// The buffer view of the array added last (each array has a view of its own).
    int lastView() const { return static_cast<int>(mViews.size()) - 1; }
    const std::vector<uint8_t>& bytes() const { return mBytes; }

    /// The document: asset, the buffer (as a data URI, or as uri with bufferUri), views, accessors, and
    /// members (a JSON object body without braces, e.g. "\"scenes\":[...],\"nodes\":[...]").
    std::string document(const std::string& members, const std::string& bufferUri = "", long byteLength = -1) const {
        // A buffer holds at least one word, so that a document without arrays still has valid data.
        const std::vector<uint8_t> data = mBytes.empty() ? std::vector<uint8_t>(4, 0) : mBytes;
        const long length = byteLength >= 0 ? byteLength : static_cast<long>(data.size());
        const std::string uri = bufferUri.empty() ? "data:application/octet-stream;base64," + base64(data) : bufferUri;
        std::string json = "{\"asset\":{\"version\":\"2.0\"},\"buffers\":[{\"byteLength\":" + std::to_string(length) +
                           ",\"uri\":\"" + uri + "\"}],\"bufferViews\":[";
        for (size_t i = 0; i < mViews.size(); ++i) json += (i ? "," : "") + std::string("{") + mViews[i] + "}";
        json += "],\"accessors\":[";
        for (size_t i = 0; i < mAccessors.size(); ++i) json += (i ? "," : "") + std::string("{") + mAccessors[i] + "}";
        json += "]";
        if (!members.empty()) json += "," + members;
        return json + "}";
    }

  private:
    static size_t componentsOf(const std::string& type) {
        if (type == "VEC2") return 2;
        if (type == "VEC3") return 3;
        if (type == "VEC4") return 4;
        if (type == "MAT4") return 16;
        return 1;
    }
    int add(const void* data, size_t size, int componentType, size_t count, const std::string& type,
            const std::string& extra) {
        while (mBytes.size() % 4) mBytes.push_back(0);
        const size_t offset = mBytes.size();
        mBytes.resize(offset + size);
        if (size > 0) std::memcpy(mBytes.data() + offset, data, size);
        mViews.push_back("\"buffer\":0,\"byteOffset\":" + std::to_string(offset) +
                         ",\"byteLength\":" + std::to_string(size));
        mAccessors.push_back("\"bufferView\":" + std::to_string(mViews.size() - 1) +
                             ",\"componentType\":" + std::to_string(componentType) +
                             ",\"count\":" + std::to_string(count) + ",\"type\":\"" + type + "\"" + extra);
        return static_cast<int>(mAccessors.size()) - 1;
    }

    std::vector<uint8_t> mBytes;
    std::vector<std::string> mViews;
    std::vector<std::string> mAccessors;
};

inline std::string str(int v) {
    return std::to_string(v);
}

/// A model of the test folder of package pkg, not yet loaded.
inline android::sp<glTFModel> modelOf(const DiskPackage& pkg, IModel::ModelType type = IModel::MODEL_TYPE_AVATAR) {
    return new glTFModel(android::String8(pkg.name()), android::String8(kFolder), type);
}

/// One triangle in the z = 0 plane with POSITION (and the accessor index in *position).
inline std::string triangleScene(GltfBuilder& b, const std::string& meshExtra = "", int* position = nullptr) {
    const int p = b.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3");
    if (position) *position = p;
    return "\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{\"name\":\"tri\",\"mesh\":0}],\"meshes\":[{\"primitives\":[{"
           "\"attributes\":{\"POSITION\":" +
           str(p) + "}" + meshExtra + "}]}]";
}

}  // namespace gltftest
