// The parsed form of one sticker or makeup package: its vocabulary (the enumerations and their JSON words),
// the records the reader fills and the other parts of the engine consume, and the object that holds them.
//
// A package is a folder inside the assets of a package registered with AssetHelper; one JSON file
// describes it ("sticker.json" for the sticker filter, "arbeauty.json" for the makeup filter). The file
// format is described in docs/sticker-packages.md.
//
// Each load builds a new immutable Package and publishes it whole, so a reader sees the package before
// or after a load, never half of one.
// Thread: any; loads and release are serialised. getName and getPackageName return pointers that stay
// valid until the next load or release, so they belong on the loading (render) thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <picojson.h>

#include <utils/RefBase.h>
#include <utils/String8.h>

#include "model/SceneCodes.h"
#include "platform/math/EffectTableParms.h"

class StickerInfo : public virtual android::RefBase, public SceneCodes {
  public:
    /// Component kind ("category"); default CATEGORY_FACE.
    enum Category : int {
        CATEGORY_HAIR = 101,
        CATEGORY_FACE = 102,
        CATEGORY_FACE_MASK = 103,
        CATEGORY_EYEBROW = 104,
        CATEGORY_EYEBROW_LEFT = 105,
        CATEGORY_EYEBROW_RIGHT = 106,
        CATEGORY_EYE = 107,
        CATEGORY_EYE_LEFT = 108,
        CATEGORY_EYE_RIGHT = 109,
        CATEGORY_NOSE = 110,
        CATEGORY_CHEEK = 111,
        CATEGORY_CHEEK_LEFT = 112,
        CATEGORY_CHEEK_RIGHT = 113,
        CATEGORY_MUSTACHE = 114,
        CATEGORY_MOUTH = 115,
        CATEGORY_TEETH_UP = 116,
        CATEGORY_TEETH_DOWN = 117,
        CATEGORY_CHIN = 118,
        CATEGORY_3D_MODEL = 119,
        CATEGORY_3D_AVATAR = 120,
        CATEGORY_3D_CHARACTER = 121,
        CATEGORY_FACE_MAKEUP = 122,
        CATEGORY_OVERLAY_FRAME = 123,
        CATEGORY_GESTURE = 124,
    };

    /// Overlay-frame layer; default LAYER_TOP.
    enum Layer : int {
        LAYER_BOTTOM = 0,
        LAYER_TOP = 1,
    };

    /// Face-tracking mode of the package; default CAMERA_ENABLE.
    enum CameraType : int {
        CAMERA_ENABLE = 501,
        CAMERA_DISABLE = 502,
        CAMERA_ADAPTIVE_FACE = 503,
    };

    /// Light kind; default LIGHT_DIRECTIONAL.
    enum LightType : int {
        LIGHT_DIRECTIONAL = 601,
        LIGHT_POINT = 602,
        LIGHT_SPOT = 603,
        LIGHT_IBL_IRRADIANCE = 604,
        LIGHT_IBL_SPECULAR = 605,
    };

    /// Overlay-frame kind; default FRAME_PLANE.
    enum FrameType : int {
        FRAME_PLANE = 701,
        FRAME_SKYBOX = 702,
    };

    /// Computed by the reader, no word: STICKER_3D when a scene of a sequence lists a 3D component,
    /// STICKER_3D_MORPHING when besides some component has a morphing trigger.
    enum StickerType : int {
        STICKER_PLAIN = 201,
        STICKER_3D = 202,
        STICKER_3D_MORPHING = 203,
    };

    static constexpr int kLightSlots = 3;
    static constexpr int kMaxTransformPosition = 114;  // last face point a reshape may centre on
    static constexpr int kMaxTransformRange = 20;
    static constexpr int kMaxTransformIntensity = 5;

    // The records below are plain values: copied freely, each copy used by the thread that holds it.

    /// One face-reshape point ("transformList" item).
    struct Transform {
        int position = 98;   // face point at the centre, 0..114
        float ratio = 1.0f;  // axis ratio rx : ry of the elliptic area
        int range = 0;       // size of the area, 0..20
        int intensity = 0;   // signed strength, -5..5
        float x_direction = 0.0f;
        float y_direction = 0.0f;
    };

    /// One "componentList" item. frame_step is "fps" / the frame-rate divisor; the reader sets it.
    struct Component {
        Category category = CATEGORY_FACE;
        int version = 10001;  // for 3D categories the model format; 20003 and up read the "light" array
        int index = 0;        // number in the name of the component's asset folder
        int start_delay = 0;  // 0 or 1: drawing calls skipped before the first frame
        float size[2] = {1.0f, 1.0f};
        float offset[2] = {0.0f, 0.0f};  // shift from the anchor, in units of size
        float face_bound[2] = {0.0f, 1.0f};
        int intro_frames = 0;
        int total_frames = 1;
        float frame_step = 1.0f;  // frames advanced per drawn frame
        LightType light_type[kLightSlots] = {LIGHT_DIRECTIONAL, LIGHT_DIRECTIONAL, LIGHT_DIRECTIONAL};
        float light_position[kLightSlots][3] = {{0.0f, 0.0f, 500.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
        float light_intensity[kLightSlots] = {1.0f, 0.0f, 0.0f};
        float irradiance_intensity = 1.0f;
        float specular_intensity = 1.0f;
        bool customized_irradiance = false;
        bool customized_specular = false;
        FrameType frame_type = FRAME_PLANE;  // FRAME_SKYBOX makes an overlay frame a sky box
        int clip_type = 1;
        float clip_factor[4] = {0.0f, 0.0f, 1.0f, 0.0f};
        std::map<SceneType, TriggerType> triggers;  // at most one entry per scene
    };

    /// One item of a scene's "component" array.
    struct SceneComponent {
        Category category = CATEGORY_FACE;  // CATEGORY_OVERLAY_FRAME in overlay frames
        int index = 0;
        int zOrder = 0;  // "z-order"; groups draw 0 to 5
    };

    struct Scene {
        SceneType type = SCENE_DEFAULT;
        int extra_play_time = 0;  // milliseconds: 0, or 500 and more
        std::vector<SceneComponent> component;
    };

    struct Sequence {
        int order = 0;
        std::vector<Scene> scene;
    };

    struct OverlayFrame {
        Layer layer = LAYER_TOP;
        std::vector<Scene> scene;
    };

    /// The "camera" object.
    struct Camera {
        /// face_size: value[0] smallest face size as a fraction 0..1, value[1] fade time in ms.
        /// face_roll: value[0] largest roll in degrees 0..180, value[1] fade time in ms.
        struct Limit {
            bool set = false;  // the key was given (adaptive_face only)
            float value[2] = {0.0f, 0.0f};
        };
        struct Clipping {
            bool set = false;  // the key was given (enable and adaptive_face): the clipping mask is on
            float value = 0.0f;
        };
        CameraType type = CAMERA_ENABLE;
        int face_num = 3;  // number of faces the filter serves
        Limit face_size;
        Limit face_roll;
        Clipping face_clipping;
    };

    using TransformList = std::vector<Transform>;
    using ComponentList = std::vector<Component>;
    using SequenceList = std::vector<Sequence>;
    using OverlayFrameList = std::vector<OverlayFrame>;

    /// Everything one load produced. Each load publishes a new one; a published package never changes,
    /// so holders may keep it (and references into its lists) for as long as they like. Thread: any.
    struct Package {
        android::String8 packageName;   // the package the last load got a document from; empty before
        android::String8 name{"none"};  // the "name" value: folder of the component assets and the sound
        SceneType sound = SCENE_NONE;
        StickerType stickerType = STICKER_PLAIN;
        EffectTableParms effect;
        Camera camera;
        TransformList transforms;
        ComponentList components;
        SequenceList sequences;
        OverlayFrameList overlayFrames;
    };

    /// filterId only chooses the frame-rate divisor: 12 for 5014, 24 for every other id.
    explicit StickerInfo(int filterId);
    ~StickerInfo() override;

    /// Reads jsonPath (a file inside the assets of packageName) into this object. 0 when the whole file
    /// was read; -8 (kErrorFileLoad) when no document was obtained (unregistered package, missing file,
    /// JSON that does not parse, a path leaving the package): nothing changes; -1 after a type error in a
    /// container: the lists hold what was read up to the error and the members read so far have their
    /// new values, the rest keep the old ones. Called on the render thread.
    int initialize(const char* packageName, const char* jsonPath);
    /// Empties the four lists; the name, effect, camera, sound and sticker type stay.
    void release();

    /// The current package; never null. Any thread.
    std::shared_ptr<const Package> getPackage() const;

    /// The package name / the "name" value; valid until the next initialize or release (loading thread).
    /// The name is plain text: never pass it as a format.
    const char* getPackageName() const;
    const char* getName() const;
    /// The effect record: before any load that read a file, the no-effect one (filterId 400, flat curves).
    void getEffect(EffectTableParms& out) const;
    StickerType getStickerType() const;
    SceneType getSupportedSound() const;
    void getCamera(Camera& out) const;
    float getFrameRateDivisor() const { return mFrameRateDivisor; }

    /// out := a copy of the list. For every frame, share getPackage() instead.
    void getTransformInfo(TransformList& out) const;
    void getComponentInfo(ComponentList& out) const;
    void getSequenceInfo(SequenceList& out) const;
    void getOverlayFrameInfo(OverlayFrameList& out) const;

    /// Word -> value by exact comparison; null or an unknown word gives the enumeration's default.
    Category parseCategory(const char* word) const;
    SceneType parseSceneType(const char* word) const;
    TriggerType parseTriggerType(const char* word) const;
    Layer parseLayer(const char* word) const;
    CameraType parseCameraType(const char* word) const;
    LightType parseLightType(const char* word) const;
    FrameType parseFrameType(const char* word) const;

    /// The effect record of a package without "effect": table 400, two-point identity curves, zeros.
    static EffectTableParms noEffect();
    /// True when name may serve as the package's folder: not empty, not absolute, no ".." component,
    /// no control character.
    static bool isSafeName(const std::string& name);

  private:
    // State of one load, filled by the reader while it walks the document.
    struct Load {
        Package& package;
        int startDelayCounter = 0;
        bool morphing = false;
        bool has3D = false;
    };

    static void parseIntArrayProperty(const picojson::object& obj, std::vector<int>& out, const std::string& key);
    static void parseFloatArrayProperty(const picojson::object& obj, std::vector<float>& out, const std::string& key);

    void readDocument(const picojson::value& root, Load& load) const;
    void readEffect(const picojson::object& root, EffectTableParms& effect) const;
    void readTransforms(const picojson::object& root, TransformList& out) const;
    void readCamera(const picojson::object& root, Camera& camera) const;
    void readComponents(const picojson::object& root, Load& load) const;
    void readComponent(const picojson::object& item, Load& load, Component& out) const;
    void readLights(const picojson::array& lights, Component& out) const;
    void readScenes(const picojson::object& item, Category defaultCategory, std::vector<Scene>& out, bool* has3D) const;
    void publish(std::shared_ptr<const Package> package);

    const float mFrameRateDivisor;
    mutable std::mutex mLock;  // guards mPackage (the pointer); held only to read or swap it
    std::mutex mLoadLock;      // one load at a time
    std::shared_ptr<const Package> mPackage;
};
