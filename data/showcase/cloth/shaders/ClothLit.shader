// The cloth scene's surfaces: the texture times the colour, lit per pixel by the main directional
// light (diffuse and a small highlight, dimmed in its shadow) over the ambient spherical harmonics.
// Both faces draw, each lit from the side the camera sees, so a flag's folds show on either side.
Shader "Showcase/ClothLit" {
    Properties {
        _Color ("Color", Color) = (1,1,1,1)
        _MainTex ("Base (RGB)", 2D) = "white" {}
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
                    Bind "texcoord" TexCoord
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute mediump vec3 _glesNormal;
attribute highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
varying highp vec3 world;
varying mediump vec3 normal;
varying highp vec2 uv;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    world = (_Object2World * _glesVertex).xyz;
    normal = mat3(_Object2World) * _glesNormal;
    uv = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform highp vec4 _WorldSpaceLightPos0;
uniform highp vec3 _WorldSpaceCameraPos;
uniform mediump vec4 _LightColor0;
uniform mediump vec4 quarn_SHAr;
uniform mediump vec4 quarn_SHAg;
uniform mediump vec4 quarn_SHAb;
uniform lowp vec4 _Color;
uniform sampler2D _MainTex;
varying highp vec3 world;
varying mediump vec3 normal;
varying highp vec2 uv;
void main() {
    mediump vec3 n = normalize(normal);
    mediump vec3 v = normalize(_WorldSpaceCameraPos - world);
    if (dot(n, v) < 0.0)
        n = -n;
    mediump vec3 l = normalize(_WorldSpaceLightPos0.xyz);
    mediump vec4 n1 = vec4(n, 1.0);
    mediump vec3 sky = vec3(dot(quarn_SHAr, n1), dot(quarn_SHAg, n1), dot(quarn_SHAb, n1));
    mediump vec3 albedo = texture2D(_MainTex, uv).rgb * _Color.rgb;
    mediump float diffuse = max(0.0, dot(n, l));
    mediump float specular = pow(max(0.0, dot(n, normalize(l + v))), 40.0) * 0.35 * step(0.0001, diffuse);
    lowp float shadow = 1.0;
    mediump vec3 lit = albedo * (sky * (0.75 + 0.25 * n.y) + diffuse * _LightColor0.rgb * shadow) +
                       specular * shadow * _LightColor0.rgb;
    gl_FragColor = vec4(lit, 1.0);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "SHADOWS_SCREEN" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute mediump vec3 _glesNormal;
attribute highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp mat4 _World2Shadow;
varying highp vec3 world;
varying mediump vec3 normal;
varying highp vec2 uv;
varying highp vec4 shadowCoord;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    world = (_Object2World * _glesVertex).xyz;
    normal = mat3(_Object2World) * _glesNormal;
    uv = _glesMultiTexCoord0.xy;
    shadowCoord = _World2Shadow * vec4(world, 1.0);
}
#endif
#ifdef FRAGMENT
uniform highp vec4 _WorldSpaceLightPos0;
uniform highp vec3 _WorldSpaceCameraPos;
uniform mediump vec4 _LightColor0;
uniform mediump vec4 quarn_SHAr;
uniform mediump vec4 quarn_SHAg;
uniform mediump vec4 quarn_SHAb;
uniform lowp vec4 _Color;
uniform sampler2D _MainTex;
uniform sampler2D _ShadowMapTexture;
uniform highp vec4 _LightShadowData;
varying highp vec3 world;
varying mediump vec3 normal;
varying highp vec2 uv;
varying highp vec4 shadowCoord;
void main() {
    mediump vec3 n = normalize(normal);
    mediump vec3 v = normalize(_WorldSpaceCameraPos - world);
    if (dot(n, v) < 0.0)
        n = -n;
    mediump vec3 l = normalize(_WorldSpaceLightPos0.xyz);
    mediump vec4 n1 = vec4(n, 1.0);
    mediump vec3 sky = vec3(dot(quarn_SHAr, n1), dot(quarn_SHAg, n1), dot(quarn_SHAb, n1));
    mediump vec3 albedo = texture2D(_MainTex, uv).rgb * _Color.rgb;
    mediump float diffuse = max(0.0, dot(n, l));
    mediump float specular = pow(max(0.0, dot(n, normalize(l + v))), 40.0) * 0.35 * step(0.0001, diffuse);
    lowp float shadow = 1.0;
    highp vec3 c = shadowCoord.xyz / shadowCoord.w;
    shadow = texture2D(_ShadowMapTexture, c.xy).r < c.z ? _LightShadowData.x : 1.0;
    mediump vec3 lit = albedo * (sky * (0.75 + 0.25 * n.y) + diffuse * _LightColor0.rgb * shadow) +
                       specular * shadow * _LightColor0.rgb;
    gl_FragColor = vec4(lit, 1.0);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "SHADOWS_DEPTH" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute mediump vec3 _glesNormal;
attribute highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp mat4 _World2Shadow;
varying highp vec3 world;
varying mediump vec3 normal;
varying highp vec2 uv;
varying highp vec4 shadowCoord;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    world = (_Object2World * _glesVertex).xyz;
    normal = mat3(_Object2World) * _glesNormal;
    uv = _glesMultiTexCoord0.xy;
    shadowCoord = _World2Shadow * vec4(world, 1.0);
}
#endif
#ifdef FRAGMENT
uniform highp vec4 _WorldSpaceLightPos0;
uniform highp vec3 _WorldSpaceCameraPos;
uniform mediump vec4 _LightColor0;
uniform mediump vec4 quarn_SHAr;
uniform mediump vec4 quarn_SHAg;
uniform mediump vec4 quarn_SHAb;
uniform lowp vec4 _Color;
uniform sampler2D _MainTex;
uniform sampler2D _ShadowMapTexture;
uniform highp vec4 _LightShadowData;
varying highp vec3 world;
varying mediump vec3 normal;
varying highp vec2 uv;
varying highp vec4 shadowCoord;
void main() {
    mediump vec3 n = normalize(normal);
    mediump vec3 v = normalize(_WorldSpaceCameraPos - world);
    if (dot(n, v) < 0.0)
        n = -n;
    mediump vec3 l = normalize(_WorldSpaceLightPos0.xyz);
    mediump vec4 n1 = vec4(n, 1.0);
    mediump vec3 sky = vec3(dot(quarn_SHAr, n1), dot(quarn_SHAg, n1), dot(quarn_SHAb, n1));
    mediump vec3 albedo = texture2D(_MainTex, uv).rgb * _Color.rgb;
    mediump float diffuse = max(0.0, dot(n, l));
    mediump float specular = pow(max(0.0, dot(n, normalize(l + v))), 40.0) * 0.35 * step(0.0001, diffuse);
    lowp float shadow = 1.0;
    highp vec3 c = shadowCoord.xyz / shadowCoord.w;
    shadow = texture2D(_ShadowMapTexture, c.xy).r < c.z ? _LightShadowData.x : 1.0;
    mediump vec3 lit = albedo * (sky * (0.75 + 0.25 * n.y) + diffuse * _LightColor0.rgb * shadow) +
                       specular * shadow * _LightColor0.rgb;
    gl_FragColor = vec4(lit, 1.0);
}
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
            }
        }
    }
}
