// One GLSL program with a name indexer: the owner registers every attribute and uniform it will use
// (after linking); setters and binders then work by name and silently skip names that are not
// registered, registered as the other kind, or absent from the program.
// Thread: the thread whose EGL context is current (no lock).
#pragma once
#include <GLES2/gl2.h>

#include <utils/RefBase.h>
#include <utils/StrongPointer.h>

class EglProgram : public virtual android::RefBase {
  protected:
    // Declared first: the two destructors take the first slots of the table.
    virtual ~EglProgram() {}

  public:
    enum INDEXER_KIND {
        INDEXER_ATTRIBUTE = 101,
        INDEXER_UNIFORM = 102,
    };

    /// A program object without GL objects; id is stored only (filters pass 0).
    static android::sp<EglProgram> create(int id);

    /// Creates the GL program and, with withDefaultVertexShader, attaches the pass-through vertex
    /// shader (a_position, a_texcoord -> v_texcoord) without linking. 0; -1 on a GL error; -5 when
    /// no program or vertex shader could be made.
    virtual int initialize(bool withDefaultVertexShader) = 0;
    /// Detaches and deletes the program and forgets every registered name. May be initialized again.
    virtual void release() = 0;
    /// A compiled GL_VERTEX_SHADER or GL_FRAGMENT_SHADER; 0 when it was not made or did not compile
    /// (the compiler log goes to the log); all bits set after a GL error.
    virtual GLuint loadShader(GLenum type, const char* source) const = 0;
    /// glUseProgram; -1 (and a log line) without a program.
    virtual int bindProgram() = 0;
    virtual void unbindProgram() = 0;
    /// Attach a shader (deleted at once; it lives while attached) and, with link, link the program.
    /// -1 for shader 0, no program, or a GL error; with link the link result (0 or -1).
    virtual int bindVertexShader(GLuint shader, bool link) = 0;
    virtual int bindFragmentShader(GLuint shader, bool link) = 0;
    /// Detach the stage's shader, when there is one, and forget every registered name (always).
    virtual void unBindVertexShader() = 0;
    virtual void unBindFragmentShader() = 0;
    virtual GLuint getProgramID() = 0;
    /// Registers name as kind (101 attribute, 102 uniform) and reads its location now; replaces an
    /// earlier registration of the name. False (nothing stored) without a program.
    virtual bool addNameIndexer(const char* name, int kind, int glType) = 0;
    virtual void setUniformi(const char* name, int value) = 0;
    /// components 1 to 4 (glUniform1iv .. glUniform4iv); any other count does nothing.
    virtual void setUniformiv(const char* name, int components, int count, const int* values) = 0;
    virtual void setUniformf(const char* name, float value) = 0;
    /// components 1 to 4 (glUniform1fv .. glUniform4fv); any other count does nothing.
    virtual void setUniformfv(const char* name, int components, int count, const float* values) = 0;
    /// dimension 2, 3 or 4, never transposed; any other dimension does nothing.
    virtual void setUniformMatrixfv(const char* name, int dimension, int count, const float* values) = 0;
    /// Float components, not normalised; size components per vertex.
    virtual void bindVertexAttrib(const char* name, int size, int stride, const void* data) = 0;
    virtual void bindVertexAttrib(const char* name, int size, const void* data) = 0;
    virtual void bindVertexAttrib(const char* name, int size, GLenum type, GLboolean normalized, int stride,
                                  const void* data) = 0;
    /// Two float components per vertex; the third argument has no effect.
    virtual void bindTexcoordAttrib(const char* name, const void* data, int unused) = 0;
    virtual void unBindVertexAttrib(const char* name) = 0;
};
