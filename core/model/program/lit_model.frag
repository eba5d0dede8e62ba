// Lit OBJ meshes (programs 105 to 108): face clipping, then ambient + diffuse + specular of one light
// with the diffuse texture and the specular map; REFLECTION_MAP mixes in the sphere-mapped reflection
// texture by u_reflection, NORMAL_MAP takes the normal from the normal map (green pointing down).
//
// Face clipping: a fragment in front of the clip plane (clip value 1 or more) is never clipped. Behind
// it the face mask (red 1 inside the face, soft at its edge) is read at the fragment's window position:
// without a mask (u_faceClipping 0) or where the mask is 1 the fragment is discarded, elsewhere its
// alpha is scaled by 1 - mask.
precision mediump float;

uniform lowp sampler2D materialSampler;
uniform lowp sampler2D specularSampler;
#ifdef REFLECTION_MAP
uniform lowp sampler2D reflectionSampler;
uniform float u_reflection;
#endif
#ifdef NORMAL_MAP
uniform lowp sampler2D normalSampler;
#endif
uniform vec4 u_sampler_usage;  // 1 where the diffuse, specular, reflection, normal map is bound
uniform lowp sampler2D faceSampler;
uniform highp vec2 u_viewSize;  // viewport in pixels
uniform float u_faceClipping;   // 1: faceSampler holds the mask
uniform int u_clip_type;        // set by the caller, not read
uniform int u_light_type;       // set by the caller, not read
uniform vec3 u_ambient_color;
uniform vec3 u_diffuse_color;
uniform vec3 u_specular_color;
uniform float u_opacity;
uniform float u_shininess;

varying highp vec2 v_texcoord;
varying highp float v_clipplane;
varying highp vec3 v_light;
varying highp vec3 v_halfway;
#ifndef NORMAL_MAP
varying highp vec3 v_normal;
#endif
#ifdef REFLECTION_MAP
varying highp vec2 v_texcoord_refl;
#endif

void main() {
    float alpha = u_opacity;
    if (v_clipplane < 1.0) {
        if (u_faceClipping == 0.0) discard;
        float mask = texture2D(faceSampler, gl_FragCoord.xy / u_viewSize).r;
        if (mask == 1.0) discard;
        if (mask > 0.0) alpha *= 1.0 - mask;
    }
    // Without a diffuse map the surface is white, whatever texture the unit holds.
    vec4 diffuseMap = mix(vec4(1.0), texture2D(materialSampler, v_texcoord), u_sampler_usage.x);
    alpha *= diffuseMap.a;
    vec3 specularMap = mix(vec3(1.0), texture2D(specularSampler, v_texcoord).rgb, u_sampler_usage.y);
#ifdef NORMAL_MAP
    vec3 n = normalize(texture2D(normalSampler, v_texcoord).rgb * 2.0 - 1.0);
    highp vec3 normal = normalize(n * vec3(1.0, -1.0, 1.0));
#else
    highp vec3 normal = v_normal;
#endif
    // A power of a base that is not positive is undefined (0^0 included): no highlight there.
    highp float facing = dot(normal, v_halfway);
    float highlight = facing > 0.0 ? pow(facing, u_shininess) : 0.0;
    vec3 colour = u_ambient_color * diffuseMap.rgb +
                  u_diffuse_color * max(dot(normal, v_light), 0.0) * diffuseMap.rgb +
                  u_specular_color * highlight * specularMap;
#ifdef REFLECTION_MAP
    colour = mix(colour, texture2D(reflectionSampler, v_texcoord_refl).rgb, u_reflection);
#endif
    gl_FragColor = vec4(colour, alpha);
}
