// The deferred loop's depth-normals texture from its normals buffer: the buffer already holds the
// view-space normal's x and y (red, green) and the linear depth as two bytes (blue, alpha), the
// layout of the camera's depth-normals texture; pixels no object wrote (depth 0) read as the
// empty value (0.5, 0.5, 1, 1).
Shader "Hidden/Internal-CombineDepthNormals" {
    SubShader {
        Pass {
            ZTest Always
            Cull Off
            ZWrite Off
            Fog { Mode Off }
            Program "vp" {
                SubProgram "gles " {
                    Bind "vertex" Vertex
                    Bind "texcoord" TexCoord0
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying highp vec2 uv;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraNormalsTexture;
varying highp vec2 uv;
void main() {
    highp vec4 stored = texture2D(_CameraNormalsTexture, uv);
    gl_FragColor = stored.z + stored.w > 0.0 ? stored : vec4(0.5, 0.5, 1.0, 1.0);
}
#endif
"
                }
            }
        }
    }
}
