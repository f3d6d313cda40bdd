// The lit room's surfaces: the albedo _Color times the texture _MainTex (its uv as the mesh gives
// them), lit on the deferred path. "PrePassBase" writes the view-space normal and the linear depth
// over the far plane as two bytes; "PrePassFinal" multiplies the albedo by the light buffer's
// -log2 (every light the deferred loop drew, each shadowed light with its own shadow) plus the
// ambient of the spherical harmonics. The caster pass writes depth pushed back by
// quarn_LightShadowBias (a point light's cube map gets the distance to the light times
// _LightPositionRange.w packed into RGBA). The forward base pass lights per vertex by the main
// light alone, for a camera on the forward path. Both faces draw.
Shader "Showcase/LightingRoom" {
    Properties {
        _Color ("Color", Color) = (1,1,1,1)
        _MainTex ("Albedo", 2D) = "white" {}
    }
    SubShader {
        Tags { "RenderType" = "Opaque" }
        Pass {
            Tags { "LightMode" = "ForwardBase" }
            Cull Off
            Program "vp" {
                SubProgram "gles " {
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord0
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute mediump vec3 _glesNormal;
attribute highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
uniform mediump vec4 quarn_SHAr;
uniform mediump vec4 quarn_SHAg;
uniform mediump vec4 quarn_SHAb;
uniform lowp vec4 _Color;
varying lowp vec4 colour;
varying highp vec2 uv;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    vec3 n = normalize(mat3(_Object2World) * _glesNormal);
    vec4 n1 = vec4(n, 1.0);
    vec3 sh = vec3(dot(quarn_SHAr, n1), dot(quarn_SHAg, n1), dot(quarn_SHAb, n1));
    float diffuse = max(0.0, dot(n, normalize(_WorldSpaceLightPos0.xyz)));
    colour = vec4(_Color.rgb * (sh + diffuse * _LightColor0.rgb), _Color.a);
    uv = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
varying lowp vec4 colour;
varying highp vec2 uv;
void main() { gl_FragColor = colour * texture2D(_MainTex, uv); }
#endif
"
                }
            }
        }
        Pass {
            Tags { "LightMode" = "ShadowCaster" }
            Cull Off
            Program "vp" {
                SubProgram "gles " {
                    Bind "vertex" Vertex
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 quarn_LightShadowBias;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    gl_Position.z += quarn_LightShadowBias.x * gl_Position.w;
}
#endif
#ifdef FRAGMENT
void main() { gl_FragColor = vec4(1.0); }
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "SHADOWS_CUBE" }
                    Bind "vertex" Vertex
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
varying highp vec3 world;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    world = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
uniform highp vec4 _LightPositionRange;
varying highp vec3 world;
void main() {
    highp float v = min(length(world - _LightPositionRange.xyz) * _LightPositionRange.w, 0.999);
    highp vec4 e = fract(vec4(1.0, 255.0, 65025.0, 16581375.0) * v);
    gl_FragColor = e - e.yzww * vec4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0);
}
#endif
"
                }
            }
        }
        Pass {
            Tags { "LightMode" = "PrePassBase" }
            Cull Off
            Program "vp" {
                SubProgram "gles " {
                    Bind "vertex" Vertex
                    Bind "normal" Normal
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute mediump vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 _ProjectionParams;
varying highp vec4 encoded;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    vec3 n = normalize(mat3(glstate_matrix_modelview0) * _glesNormal);
    float depth = -(glstate_matrix_modelview0 * _glesVertex).z * _ProjectionParams.w;
    encoded = vec4(n.xy * 0.5 + 0.5, depth, 0.0);
}
#endif
#ifdef FRAGMENT
varying highp vec4 encoded;
void main() {
    highp float d = clamp(encoded.z, 0.0, 0.999);
    highp vec2 bytes = fract(vec2(1.0, 255.0) * d);
    bytes.x -= bytes.y / 255.0;
    gl_FragColor = vec4(encoded.xy, bytes);
}
#endif
"
                }
            }
        }
        Pass {
            Tags { "LightMode" = "PrePassFinal" }
            Cull Off
            ZWrite Off
            ZTest LEqual
            Program "vp" {
                SubProgram "gles " {
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord0
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute mediump vec3 _glesNormal;
attribute highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform mediump vec4 quarn_SHAr;
uniform mediump vec4 quarn_SHAg;
uniform mediump vec4 quarn_SHAb;
varying highp vec4 clipPos;
varying mediump vec3 sh;
varying highp vec2 uv;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    clipPos = gl_Position;
    vec4 n1 = vec4(normalize(mat3(_Object2World) * _glesNormal), 1.0);
    sh = vec3(dot(quarn_SHAr, n1), dot(quarn_SHAg, n1), dot(quarn_SHAb, n1));
    uv = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _LightBuffer;
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
varying highp vec4 clipPos;
varying mediump vec3 sh;
varying highp vec2 uv;
void main() {
    highp vec2 screen = clipPos.xy / clipPos.w * 0.5 + 0.5;
    mediump vec3 light = -log2(max(texture2D(_LightBuffer, screen).rgb, vec3(1.0 / 1024.0)));
    lowp vec4 albedo = _Color * texture2D(_MainTex, uv);
    gl_FragColor = vec4(albedo.rgb * (light + sh), albedo.a);
}
#endif
"
                }
            }
        }
    }
}
