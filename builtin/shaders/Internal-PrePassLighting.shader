// The deferred loop's lights: each light volume (or a screen quad) reads the normals buffer
// (view-space normal x, y in red and green, linear depth over the far plane as two bytes in blue
// and alpha), rebuilds the pixel's position from the camera-space ray and writes
// exp2(-light) with light = N.L x _LightColor / 2 (the loop doubles the light's colour) x the
// _LightTextureB0 attenuation x the cookie x the shadow; the light buffer multiplies it in, so an
// unlit pixel keeps the buffer's clear value 1. Variants: directional (none), "POINT", the cookie
// ones "DIRECTIONAL_COOKIE" (the 2D cookie at the light matrix's xy) and "POINT_COOKIE" (the cube
// map towards the pixel), "SPOT", and
// the shadowed ones: a directional light reads its screen-space shadow texture ("SHADOWS_SCREEN",
// red 1 lit), a spot light its depth map through _World2Shadow ("SPOT" "SHADOWS_DEPTH"), a point
// light the packed distances of its cube map ("POINT" "SHADOWS_CUBE"); a shadowed pixel keeps
// _LightShadowData.x of the light.
Shader "Hidden/Internal-PrePassLighting" {
    Properties {
        _LightTexture0 ("", Any) = "white" {}
        _LightTextureB0 ("", 2D) = "white" {}
    }
    SubShader {
        Pass {
            ZWrite Off
            Blend DstColor Zero
            Fog { Mode Off }
            Program "vp" {
                SubProgram "gles " {
                    Bind "vertex" Vertex
                    Bind "normal" Normal
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
varying highp vec4 clipPos;
varying highp vec3 viewPos;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    clipPos = gl_Position;
    viewPos = mix((glstate_matrix_modelview0 * _glesVertex).xyz, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform sampler2D _LightTexture0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform mediump vec4 _LightColor;
uniform highp float _AttenuationInRed;
uniform highp vec4 _ProjectionParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
varying highp vec4 clipPos;
varying highp vec3 viewPos;
void main() {
    highp vec2 uv = clipPos.xy / clipPos.w * 0.5 + 0.5;
    highp vec4 stored = texture2D(_CameraNormalsTexture, uv);
    highp float depth = dot(stored.zw, vec2(1.0, 1.0 / 255.0));
    highp vec3 ray = viewPos * (_ProjectionParams.z / -viewPos.z);
    highp vec3 v = ray * depth;
    highp vec3 world = (_CameraToWorld * vec4(v.xy, -v.z, 1.0)).xyz;
    highp vec2 nxy = stored.xy * 2.0 - 1.0;
    highp vec3 nv = vec3(nxy, sqrt(max(0.0, 1.0 - dot(nxy, nxy))));
    highp vec3 n = normalize(mat3(_CameraToWorld) * vec3(nv.xy, -nv.z));
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = 1.0;
    mediump vec3 light = max(0.0, dot(n, toLight)) * _LightColor.rgb * 0.5 * atten;
    gl_FragColor = vec4(exp2(-light), 1.0);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "POINT" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
varying highp vec4 clipPos;
varying highp vec3 viewPos;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    clipPos = gl_Position;
    viewPos = mix((glstate_matrix_modelview0 * _glesVertex).xyz, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform sampler2D _LightTexture0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform mediump vec4 _LightColor;
uniform highp float _AttenuationInRed;
uniform highp vec4 _ProjectionParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
varying highp vec4 clipPos;
varying highp vec3 viewPos;
void main() {
    highp vec2 uv = clipPos.xy / clipPos.w * 0.5 + 0.5;
    highp vec4 stored = texture2D(_CameraNormalsTexture, uv);
    highp float depth = dot(stored.zw, vec2(1.0, 1.0 / 255.0));
    highp vec3 ray = viewPos * (_ProjectionParams.z / -viewPos.z);
    highp vec3 v = ray * depth;
    highp vec3 world = (_CameraToWorld * vec4(v.xy, -v.z, 1.0)).xyz;
    highp vec2 nxy = stored.xy * 2.0 - 1.0;
    highp vec3 nv = vec3(nxy, sqrt(max(0.0, 1.0 - dot(nxy, nxy))));
    highp vec3 n = normalize(mat3(_CameraToWorld) * vec3(nv.xy, -nv.z));
    highp vec3 d = _LightPos.xyz - world;
    highp float d2 = dot(d, d) * _LightPos.w;
    highp vec4 a = texture2D(_LightTextureB0, vec2(d2, d2));
    highp float atten = mix(a.a, a.r, _AttenuationInRed);
    highp vec3 toLight = normalize(d);
    mediump vec3 light = max(0.0, dot(n, toLight)) * _LightColor.rgb * 0.5 * atten;
    gl_FragColor = vec4(exp2(-light), 1.0);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "DIRECTIONAL_COOKIE" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
varying highp vec4 clipPos;
varying highp vec3 viewPos;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    clipPos = gl_Position;
    viewPos = mix((glstate_matrix_modelview0 * _glesVertex).xyz, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform sampler2D _LightTexture0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform mediump vec4 _LightColor;
uniform highp float _AttenuationInRed;
uniform highp vec4 _ProjectionParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
varying highp vec4 clipPos;
varying highp vec3 viewPos;
void main() {
    highp vec2 uv = clipPos.xy / clipPos.w * 0.5 + 0.5;
    highp vec4 stored = texture2D(_CameraNormalsTexture, uv);
    highp float depth = dot(stored.zw, vec2(1.0, 1.0 / 255.0));
    highp vec3 ray = viewPos * (_ProjectionParams.z / -viewPos.z);
    highp vec3 v = ray * depth;
    highp vec3 world = (_CameraToWorld * vec4(v.xy, -v.z, 1.0)).xyz;
    highp vec2 nxy = stored.xy * 2.0 - 1.0;
    highp vec3 nv = vec3(nxy, sqrt(max(0.0, 1.0 - dot(nxy, nxy))));
    highp vec3 n = normalize(mat3(_CameraToWorld) * vec3(nv.xy, -nv.z));
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = texture2D(_LightTexture0, (_LightMatrix0 * vec4(world, 1.0)).xy).a;
    mediump vec3 light = max(0.0, dot(n, toLight)) * _LightColor.rgb * 0.5 * atten;
    gl_FragColor = vec4(exp2(-light), 1.0);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "POINT_COOKIE" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
varying highp vec4 clipPos;
varying highp vec3 viewPos;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    clipPos = gl_Position;
    viewPos = mix((glstate_matrix_modelview0 * _glesVertex).xyz, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform samplerCube _LightTexture0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform mediump vec4 _LightColor;
uniform highp float _AttenuationInRed;
uniform highp vec4 _ProjectionParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
varying highp vec4 clipPos;
varying highp vec3 viewPos;
void main() {
    highp vec2 uv = clipPos.xy / clipPos.w * 0.5 + 0.5;
    highp vec4 stored = texture2D(_CameraNormalsTexture, uv);
    highp float depth = dot(stored.zw, vec2(1.0, 1.0 / 255.0));
    highp vec3 ray = viewPos * (_ProjectionParams.z / -viewPos.z);
    highp vec3 v = ray * depth;
    highp vec3 world = (_CameraToWorld * vec4(v.xy, -v.z, 1.0)).xyz;
    highp vec2 nxy = stored.xy * 2.0 - 1.0;
    highp vec3 nv = vec3(nxy, sqrt(max(0.0, 1.0 - dot(nxy, nxy))));
    highp vec3 n = normalize(mat3(_CameraToWorld) * vec3(nv.xy, -nv.z));
    highp vec3 d = _LightPos.xyz - world;
    highp float d2 = dot(d, d) * _LightPos.w;
    highp vec4 a = texture2D(_LightTextureB0, vec2(d2, d2));
    highp float atten = mix(a.a, a.r, _AttenuationInRed);
    atten *= textureCube(_LightTexture0, (_LightMatrix0 * vec4(world, 1.0)).xyz).a;
    highp vec3 toLight = normalize(d);
    mediump vec3 light = max(0.0, dot(n, toLight)) * _LightColor.rgb * 0.5 * atten;
    gl_FragColor = vec4(exp2(-light), 1.0);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "SPOT" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
varying highp vec4 clipPos;
varying highp vec3 viewPos;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    clipPos = gl_Position;
    viewPos = mix((glstate_matrix_modelview0 * _glesVertex).xyz, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform sampler2D _LightTexture0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform mediump vec4 _LightColor;
uniform highp float _AttenuationInRed;
uniform highp vec4 _ProjectionParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
varying highp vec4 clipPos;
varying highp vec3 viewPos;
void main() {
    highp vec2 uv = clipPos.xy / clipPos.w * 0.5 + 0.5;
    highp vec4 stored = texture2D(_CameraNormalsTexture, uv);
    highp float depth = dot(stored.zw, vec2(1.0, 1.0 / 255.0));
    highp vec3 ray = viewPos * (_ProjectionParams.z / -viewPos.z);
    highp vec3 v = ray * depth;
    highp vec3 world = (_CameraToWorld * vec4(v.xy, -v.z, 1.0)).xyz;
    highp vec2 nxy = stored.xy * 2.0 - 1.0;
    highp vec3 nv = vec3(nxy, sqrt(max(0.0, 1.0 - dot(nxy, nxy))));
    highp vec3 n = normalize(mat3(_CameraToWorld) * vec3(nv.xy, -nv.z));
    highp vec3 d = _LightPos.xyz - world;
    highp float d2 = dot(d, d) * _LightPos.w;
    highp vec4 a = texture2D(_LightTextureB0, vec2(d2, d2));
    highp float atten = mix(a.a, a.r, _AttenuationInRed);
    highp vec3 toLight = normalize(d);
    highp vec4 lc = _LightMatrix0 * vec4(world, 1.0);
    atten *= lc.w < 0.0 ? texture2D(_LightTexture0, lc.xy / lc.w).a : 0.0;
    mediump vec3 light = max(0.0, dot(n, toLight)) * _LightColor.rgb * 0.5 * atten;
    gl_FragColor = vec4(exp2(-light), 1.0);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "SHADOWS_SCREEN" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
varying highp vec4 clipPos;
varying highp vec3 viewPos;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    clipPos = gl_Position;
    viewPos = mix((glstate_matrix_modelview0 * _glesVertex).xyz, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform sampler2D _LightTexture0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform mediump vec4 _LightColor;
uniform highp float _AttenuationInRed;
uniform highp vec4 _ProjectionParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform sampler2D _ShadowMapTexture;
uniform highp vec4 _LightShadowData;
varying highp vec4 clipPos;
varying highp vec3 viewPos;
void main() {
    highp vec2 uv = clipPos.xy / clipPos.w * 0.5 + 0.5;
    highp vec4 stored = texture2D(_CameraNormalsTexture, uv);
    highp float depth = dot(stored.zw, vec2(1.0, 1.0 / 255.0));
    highp vec3 ray = viewPos * (_ProjectionParams.z / -viewPos.z);
    highp vec3 v = ray * depth;
    highp vec3 world = (_CameraToWorld * vec4(v.xy, -v.z, 1.0)).xyz;
    highp vec2 nxy = stored.xy * 2.0 - 1.0;
    highp vec3 nv = vec3(nxy, sqrt(max(0.0, 1.0 - dot(nxy, nxy))));
    highp vec3 n = normalize(mat3(_CameraToWorld) * vec3(nv.xy, -nv.z));
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = 1.0;
    atten *= texture2D(_ShadowMapTexture, uv).r;
    mediump vec3 light = max(0.0, dot(n, toLight)) * _LightColor.rgb * 0.5 * atten;
    gl_FragColor = vec4(exp2(-light), 1.0);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "SPOT" "SHADOWS_DEPTH" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
varying highp vec4 clipPos;
varying highp vec3 viewPos;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    clipPos = gl_Position;
    viewPos = mix((glstate_matrix_modelview0 * _glesVertex).xyz, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform sampler2D _LightTexture0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform mediump vec4 _LightColor;
uniform highp float _AttenuationInRed;
uniform highp vec4 _ProjectionParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform sampler2D _ShadowMapTexture;
uniform highp vec4 _LightShadowData;
uniform highp mat4 _World2Shadow;
varying highp vec4 clipPos;
varying highp vec3 viewPos;
void main() {
    highp vec2 uv = clipPos.xy / clipPos.w * 0.5 + 0.5;
    highp vec4 stored = texture2D(_CameraNormalsTexture, uv);
    highp float depth = dot(stored.zw, vec2(1.0, 1.0 / 255.0));
    highp vec3 ray = viewPos * (_ProjectionParams.z / -viewPos.z);
    highp vec3 v = ray * depth;
    highp vec3 world = (_CameraToWorld * vec4(v.xy, -v.z, 1.0)).xyz;
    highp vec2 nxy = stored.xy * 2.0 - 1.0;
    highp vec3 nv = vec3(nxy, sqrt(max(0.0, 1.0 - dot(nxy, nxy))));
    highp vec3 n = normalize(mat3(_CameraToWorld) * vec3(nv.xy, -nv.z));
    highp vec3 d = _LightPos.xyz - world;
    highp float d2 = dot(d, d) * _LightPos.w;
    highp vec4 a = texture2D(_LightTextureB0, vec2(d2, d2));
    highp float atten = mix(a.a, a.r, _AttenuationInRed);
    highp vec3 toLight = normalize(d);
    highp vec4 lc = _LightMatrix0 * vec4(world, 1.0);
    atten *= lc.w < 0.0 ? texture2D(_LightTexture0, lc.xy / lc.w).a : 0.0;
    highp vec4 sc = _World2Shadow * vec4(world, 1.0);
    highp vec3 c = sc.xyz / sc.w;
    atten *= texture2D(_ShadowMapTexture, c.xy).r < c.z ? _LightShadowData.x : 1.0;
    mediump vec3 light = max(0.0, dot(n, toLight)) * _LightColor.rgb * 0.5 * atten;
    gl_FragColor = vec4(exp2(-light), 1.0);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "POINT" "SHADOWS_CUBE" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
varying highp vec4 clipPos;
varying highp vec3 viewPos;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    clipPos = gl_Position;
    viewPos = mix((glstate_matrix_modelview0 * _glesVertex).xyz, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform sampler2D _LightTexture0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform mediump vec4 _LightColor;
uniform highp float _AttenuationInRed;
uniform highp vec4 _ProjectionParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
uniform samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
uniform highp vec4 _LightShadowData;
varying highp vec4 clipPos;
varying highp vec3 viewPos;
void main() {
    highp vec2 uv = clipPos.xy / clipPos.w * 0.5 + 0.5;
    highp vec4 stored = texture2D(_CameraNormalsTexture, uv);
    highp float depth = dot(stored.zw, vec2(1.0, 1.0 / 255.0));
    highp vec3 ray = viewPos * (_ProjectionParams.z / -viewPos.z);
    highp vec3 v = ray * depth;
    highp vec3 world = (_CameraToWorld * vec4(v.xy, -v.z, 1.0)).xyz;
    highp vec2 nxy = stored.xy * 2.0 - 1.0;
    highp vec3 nv = vec3(nxy, sqrt(max(0.0, 1.0 - dot(nxy, nxy))));
    highp vec3 n = normalize(mat3(_CameraToWorld) * vec3(nv.xy, -nv.z));
    highp vec3 d = _LightPos.xyz - world;
    highp float d2 = dot(d, d) * _LightPos.w;
    highp vec4 a = texture2D(_LightTextureB0, vec2(d2, d2));
    highp float atten = mix(a.a, a.r, _AttenuationInRed);
    highp vec3 toLight = normalize(d);
    highp vec3 fromLight = world - _LightPositionRange.xyz;
    highp float lightDistance = length(fromLight) * _LightPositionRange.w;
    highp float storedDistance = dot(textureCube(_ShadowMapTexture, fromLight),
                             vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
    atten *= storedDistance < lightDistance * 0.97 ? _LightShadowData.x : 1.0;
    mediump vec3 light = max(0.0, dot(n, toLight)) * _LightColor.rgb * 0.5 * atten;
    gl_FragColor = vec4(exp2(-light), 1.0);
}
#endif
"
                }
            }
        }
    }
}
