#version 300 es
// Avatar physically based shading (program 111), fragment stage: metallic-roughness materials, up to
// three directional lights (Schlick Fresnel, Cook-Torrance geometry, GGX distribution), image-based
// light from an irradiance cube, a pre-filtered specular cube (mip levels 0 to 8 for roughness 0 to 1)
// and a split-sum BRDF table looked up at (NdotV, 1 - roughness) with the scale in red and the bias in
// green; an alpha-sequence mask, face clipping by the blurred face mask, and an optional blend with the
// preview image. Usage flags count as set only when they equal 1.
precision highp float;
precision highp int;

#define MAX_LIGHT_NUM 3
#define PRIMITIVE_USAGE_SIZE 4
#define MAX_LIGHT_INTENSITY_NUM 5
#define SAMPLER_USAGE_SIZE 7
#define IDX_BASE_COLOR 0
#define IDX_METAL_ROUGHNESS 1
#define IDX_NORMAL_MAP 2
#define IDX_OCCLUSION_MAP 3
#define IDX_EMISSIVE_MAP 4
#define IDX_ALPHA_SEQUENCE 5
#define IDX_PREVIEW_BLEND 6
#define IDX_LIGHT_IBL_IRRADIANCE 3
#define IDX_LIGHT_IBL_SPECULAR 4
#define M_PI 3.141592653589793
#define M_F0 0.04
#define M_GAMMA 2.2
#define SPECULAR_LEVELS 8.0

uniform sampler2D baseColorSampler;
uniform sampler2D metallicRoughnessSampler;
uniform sampler2D normalSampler;
uniform sampler2D occlusionSampler;
uniform sampler2D emissiveSampler;
uniform sampler2D alphaSampler;
uniform sampler2D texSampler;
uniform int u_sampler_usage[SAMPLER_USAGE_SIZE];
uniform float u_alpha_cutoff;
uniform samplerCube irradianceIBLSampler;
uniform samplerCube specularIBLSampler;
uniform sampler2D brdfLUTSampler;
uniform vec4 u_basecolor_factor;
uniform vec3 u_emissive_factor;
uniform vec3 u_occlusion_roughness_metallic_factor;
uniform sampler2D faceSampler;
uniform float u_faceClipping;
uniform vec2 u_viewSize;
uniform float u_light_intensity[MAX_LIGHT_INTENSITY_NUM];

in vec2 v_texcoord;
in float v_clipplane;
in mat3 v_tbn;
in vec3 v_light[MAX_LIGHT_NUM];
in vec3 v_halfway[MAX_LIGHT_NUM];
in vec3 v_view;
in vec3 v_normal_refl;

out vec4 fragColor;

vec3 toLinear(vec3 c) {
    return pow(c, vec3(M_GAMMA));
}

void main() {
    vec2 uv = v_texcoord;
    vec2 window = gl_FragCoord.xy / u_viewSize;

    vec4 base = u_basecolor_factor;
    if (u_sampler_usage[IDX_BASE_COLOR] == 1) {
        vec4 t = texture(baseColorSampler, uv);
        base = vec4(base.rgb * toLinear(t.rgb), t.a);  // the texture's alpha replaces the factor's
    }
    float alpha = base.a;
    if (u_sampler_usage[IDX_ALPHA_SEQUENCE] == 1) alpha *= texture(alphaSampler, uv).r;

    if (u_faceClipping == 1.0 && v_clipplane < 1.0) {
        float mask = texture(faceSampler, window).r;
        if (mask == 1.0) discard;
        if (mask > 0.0) alpha *= 1.0 - mask;
    }
    if (alpha <= u_alpha_cutoff) discard;

    vec3 factor = u_occlusion_roughness_metallic_factor;
    float metallic = factor.b;
    float roughness = factor.g;
    float strength = factor.r;
    float occlusion = 1.0;
    if (u_sampler_usage[IDX_METAL_ROUGHNESS] == 1) {
        vec3 q = texture(metallicRoughnessSampler, uv).rgb;
        roughness *= q.g;
        metallic *= q.b;
        if (u_sampler_usage[IDX_OCCLUSION_MAP] == 1) {
            occlusion = texture(occlusionSampler, uv).r;
        } else if (u_sampler_usage[IDX_OCCLUSION_MAP] == 2) {
            occlusion = q.r;
        } else {
            strength = 0.0;
        }
    }
    roughness = clamp(roughness, M_F0, 1.0);
    metallic = clamp(metallic, 0.0, 1.0);
    float a2 = roughness * roughness;
    float a4 = a2 * a2;

    vec3 diffuseColor = base.rgb * (1.0 - M_F0) * (1.0 - metallic);
    vec3 specularColor = mix(vec3(M_F0), base.rgb, metallic);
    vec3 r0 = specularColor;
    vec3 r90 = vec3(clamp(max(max(specularColor.r, specularColor.g), specularColor.b) * 25.0, 0.0, 1.0));

    vec3 n = v_tbn[2];
    if (u_sampler_usage[IDX_NORMAL_MAP] == 1) {
        n = normalize(v_tbn * (texture(normalSampler, uv).rgb * 2.0 - 1.0));
        n *= vec3(1.5, 1.5, 1.0);
    }
    n = normalize(n);
    if (!gl_FrontFacing) n = -n;

    float NdotV = abs(dot(n, v_view)) + 0.01;

    vec3 colour = vec3(0.0);
    for (int i = 0; i < MAX_LIGHT_NUM; ++i) {
        if (u_light_intensity[i] == 0.0) continue;
        float NdotL = clamp(dot(n, v_light[i]), 0.01, 1.0);
        float NdotH = clamp(dot(n, v_halfway[i]), 0.0, 1.0);
        // Light exactly behind the eye has no halfway direction: keep the quotients finite.
        float VdotH = max(clamp(dot(v_view, v_halfway[i]), 0.0, 1.0), 1e-4);
        vec3 F = r0 + (r90 - r0) * pow(1.0 - VdotH, 5.0);
        float G = min(min(2.0 * NdotV * NdotH / VdotH, 2.0 * NdotL * NdotH / VdotH), 1.0);
        float f = (NdotH * a4 - NdotH) * NdotH + 1.0;
        float D = a4 / (M_PI * f * f);
        vec3 diffuse = (1.0 - F) * diffuseColor / M_PI;
        vec3 specular = F * G * D / (4.0 * NdotL * NdotV);
        colour += NdotL * (diffuse + specular) * u_light_intensity[i];
    }

    // Image-based light: the interpolated vertex normal, not the normal map.
    vec3 reflection = normalize(reflect(-v_view, v_normal_refl));
    vec3 irradiance = texture(irradianceIBLSampler, v_normal_refl).rgb;
    vec2 brdf = texture(brdfLUTSampler, vec2(NdotV, 1.0 - roughness)).rg;
    vec3 prefiltered = textureLod(specularIBLSampler, reflection, roughness * SPECULAR_LEVELS).rgb;
    colour += irradiance * diffuseColor * u_light_intensity[IDX_LIGHT_IBL_IRRADIANCE] +
              prefiltered * (specularColor * brdf.x + brdf.y) * u_light_intensity[IDX_LIGHT_IBL_SPECULAR];

    colour = mix(colour, colour * occlusion, strength);

    vec3 emissive = u_emissive_factor;
    if (u_sampler_usage[IDX_EMISSIVE_MAP] == 1) emissive *= toLinear(texture(emissiveSampler, uv).rgb);
    colour += emissive;

    colour = pow(colour, vec3(1.0 / M_GAMMA));

    if (u_sampler_usage[IDX_PREVIEW_BLEND] == 1) {
        vec3 preview = texture(texSampler, window).rgb;
        fragColor = vec4(mix(colour, preview, 1.0 - alpha), 1.0);
    } else {
        fragColor = vec4(colour, alpha);
    }
}
