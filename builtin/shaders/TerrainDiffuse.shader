// The terrain's first pass: four layers blended by the alphamap _Control (one weight per
// channel), each tiled by its _SplatN_ST, lit by the ambient light and the main directional
// light. Further groups of four layers draw with the add pass; far patches with the base map
// under "Diffuse".
Shader "Nature/Terrain/Diffuse" {
    Properties {
        _Control ("Control (RGBA)", 2D) = "red" {}
        _Splat3 ("Layer 3 (A)", 2D) = "white" {}
        _Splat2 ("Layer 2 (B)", 2D) = "white" {}
        _Splat1 ("Layer 1 (G)", 2D) = "white" {}
        _Splat0 ("Layer 0 (R)", 2D) = "white" {}
        _MainTex ("BaseMap (RGB)", 2D) = "white" {}
        _Color ("Main Color", Color) = (1,1,1,1)
    }
    SubShader {
        Tags { "SplatCount" = "4" "Queue" = "Geometry-100" "RenderType" = "Opaque" }
        Pass {
            Tags { "LightMode" = "ForwardBase" }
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
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
uniform mediump vec4 quarn_SHAr;
uniform mediump vec4 quarn_SHAg;
uniform mediump vec4 quarn_SHAb;
uniform highp vec4 _Splat0_ST;
uniform highp vec4 _Splat1_ST;
uniform highp vec4 _Splat2_ST;
uniform highp vec4 _Splat3_ST;
varying highp vec2 v_control;
varying highp vec4 v_uv01;
varying highp vec4 v_uv23;
varying lowp vec3 v_light;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    vec2 uv = _glesMultiTexCoord0.xy;
    v_control = uv;
    v_uv01 = vec4(uv * _Splat0_ST.xy + _Splat0_ST.zw, uv * _Splat1_ST.xy + _Splat1_ST.zw);
    v_uv23 = vec4(uv * _Splat2_ST.xy + _Splat2_ST.zw, uv * _Splat3_ST.xy + _Splat3_ST.zw);
    vec3 n = normalize(mat3(_Object2World) * _glesNormal);
    vec4 n1 = vec4(n, 1.0);
    vec3 sh = vec3(dot(quarn_SHAr, n1), dot(quarn_SHAg, n1), dot(quarn_SHAb, n1));
    v_light = sh + max(0.0, dot(n, normalize(_WorldSpaceLightPos0.xyz))) * _LightColor0.rgb;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _Control;
uniform sampler2D _Splat0;
uniform sampler2D _Splat1;
uniform sampler2D _Splat2;
uniform sampler2D _Splat3;
varying highp vec2 v_control;
varying highp vec4 v_uv01;
varying highp vec4 v_uv23;
varying lowp vec3 v_light;
void main() {
    lowp vec4 w = texture2D(_Control, v_control);
    lowp vec3 albedo = w.r * texture2D(_Splat0, v_uv01.xy).rgb + w.g * texture2D(_Splat1, v_uv01.zw).rgb +
                       w.b * texture2D(_Splat2, v_uv23.xy).rgb + w.a * texture2D(_Splat3, v_uv23.zw).rgb;
    gl_FragColor = vec4(albedo * v_light, 1.0);
}
#endif
"
                }
            }
        }
    }
    Dependency "AddPassShader" = "Hidden/TerrainEngine/Splatmap/Lightmap-AddPass"
    Dependency "BaseMapShader" = "Diffuse"
}
